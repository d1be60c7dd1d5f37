#!/bin/sh
# Batch printing side by side with an open label-merge program: the same 1,000 records printed
# into one PDF by "kddprint print" (through bench_batch) and, when it is installed, by gLabels 3
# (glabels-3-batch) merging a CSV file of those records onto a label of the same size. gLabels
# is only a yardstick, never a dependency of this program: with ZT_INSTALL_GLABELS=1 the script
# installs Debian's glabels itself; otherwise it skips the comparison when gLabels is missing.
#
#   bench/print-vs-glabels.sh [build-dir]
set -eu
build=${1:-build}
records=1000
bench="$build/bench/print/bench_batch"
[ -x "$bench" ] || bench=$(find "$build" -name bench_batch -type f -perm -u+x | head -n 1)
if [ -z "$bench" ] || [ ! -x "$bench" ]; then
    echo "bench_batch is not built: cmake --build $build --target bench_batch" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

ours=$("$bench" "$records" "$scratch/ours.pdf")
echo "kddprint:  $ours"
ours_rate=$(echo "$ours" | sed -n 's/.*: \([0-9]*\) pages per second.*/\1/p')

if ! command -v glabels-3-batch >/dev/null 2>&1 && [ "${ZT_INSTALL_GLABELS:-0}" = 1 ]; then
    if [ "$(id -u)" = 0 ]; then apt-get install -y glabels >/dev/null; else sudo apt-get install -y glabels >/dev/null; fi
fi
if ! command -v glabels-3-batch >/dev/null 2>&1; then
    echo "glabels-3-batch is not installed: comparison skipped (ZT_INSTALL_GLABELS=1 installs it)"
    exit 0
fi

# The same records as bench_batch prints, as CSV with a header line naming the fields.
{
    echo "receiver,address,phone,sender,goods,postcode"
    n=0
    while [ $n -lt $records ]; do
        echo "收件人$n,北京市海淀区中关村大街$((n % 300 + 1))号,010-$((60000000 + n)),示例商贸有限公司,服装,$((100000 + n * 37 % 900000))"
        n=$((n + 1))
    done
} >"$scratch/records.csv"

# A label of the waybill's size (230 x 127 mm) with the merged fields placed as text.
field() { # name x y
    printf '    <Object-text x="%smm" y="%smm" w="90mm" h="8mm" justify="Left" valign="Top" auto_shrink="False" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0">\n' "$2" "$3"
    printf '      <Span font_family="AR PL UMing CN" font_size="9" font_weight="Regular" font_italic="False" color="0x000000ff" line_spacing="1"><Field name="%s"/></Span>\n' "$1"
    printf '    </Object-text>\n'
}
{
    cat <<'XML'
<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="Quorvel" part="waybill" size="Other" width="230mm" height="127mm" description="waybill">
    <Label-rectangle id="0" width="230mm" height="127mm" round="0pt" x_waste="0pt" y_waste="0pt">
      <Markup-margin size="0pt"/>
      <Layout nx="1" ny="1" x0="0pt" y0="0pt" dx="230mm" dy="127mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
XML
    field receiver 20 20
    field address 20 30
    field phone 20 40
    field sender 120 20
    field goods 120 30
    field postcode 120 40
    cat <<XML
  </Objects>
  <Merge type="Text/Comma/Line1Keys" src="$scratch/records.csv"/>
</Glabels-document>
XML
} >"$scratch/waybill.glabels"

start=$(date +%s.%N)
if ! glabels-3-batch --output="$scratch/glabels.pdf" "$scratch/waybill.glabels" >"$scratch/glabels.log" 2>&1; then
    echo "glabels-3-batch failed:" >&2
    cat "$scratch/glabels.log" >&2
    exit 1
fi
end=$(date +%s.%N)
pages=$(pdfinfo "$scratch/glabels.pdf" | sed -n 's/^Pages: *//p')
theirs_rate=$(echo "$pages $start $end" | awk '{ printf "%.0f", $1 / ($3 - $2) }')
echo "gLabels:   $pages pages into one PDF: $theirs_rate pages per second"
echo "$ours_rate $theirs_rate" | awk '{ printf "kddprint prints %.1f times the pages a second of glabels-3-batch (goal: at least 5)\n", $1 / $2 }'
