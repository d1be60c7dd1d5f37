#!/usr/bin/env python3
"""Makes the files a careless or hostile sender may hand the importer, small on disk.

    hostile_files.py KIND PATH

KIND is one of:
  zipbomb   an XLSX file of about 1 MB whose shared texts unpack to about 1 GB
  farcolumn an XLSX file of 20,000 rows, each one cell in column XFD (the last column)
  ods       a spreadsheet in the OpenDocument format
  docx      a word-processor document
  numbers   a Numbers document (its parts in Index/)
"""
import sys
import zipfile

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '</Types>')
WORKBOOK = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELATIONS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"'
    ' Target="worksheets/sheet1.xml"/></Relationships>')
SHEET_START = ('<?xml version="1.0" encoding="UTF-8"?>'
               '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
SHEET_END = '</sheetData></worksheet>'


def workbook(path, sheet_rows, shared=None):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        archive.writestr('[Content_Types].xml', CONTENT_TYPES)
        archive.writestr('xl/workbook.xml', WORKBOOK)
        archive.writestr('xl/_rels/workbook.xml.rels', RELATIONS)
        if shared:
            with archive.open('xl/sharedStrings.xml', 'w', force_zip64=True) as member:
                shared(member)
        with archive.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as member:
            member.write(SHEET_START.encode())
            for row in sheet_rows:
                member.write(row.encode())
            member.write(SHEET_END.encode())


def zipbomb(path):
    def shared(member):
        member.write(b'<?xml version="1.0" encoding="UTF-8"?>'
                     b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">')
        chunk = b'<si><t>' + b'A' * (1 << 20) + b'</t></si>'
        for _ in range(1000):
            member.write(chunk)
        member.write(b'</sst>')
    workbook(path, ['<row r="1"><c r="A1" t="s"><v>0</v></c></row>'], shared)


def farcolumn(path):
    workbook(path, ('<row r="%d"><c r="XFD%d" t="inlineStr"><is><t>x</t></is></c></row>' % (n, n)
                    for n in range(1, 20001)))


def ods(path):
    with zipfile.ZipFile(path, 'w') as archive:
        archive.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet', zipfile.ZIP_STORED)
        archive.writestr('content.xml', '<?xml version="1.0" encoding="UTF-8"?><office:document-content/>')


def docx(path):
    with zipfile.ZipFile(path, 'w') as archive:
        archive.writestr('[Content_Types].xml', CONTENT_TYPES)
        archive.writestr('word/document.xml', '<?xml version="1.0" encoding="UTF-8"?><w:document/>')


def numbers(path):
    with zipfile.ZipFile(path, 'w') as archive:
        archive.writestr('Index/Document.iwa', b'\0\1\2')
        archive.writestr('Metadata/Properties.plist', b'bplist00')


if __name__ == '__main__':
    {'zipbomb': zipbomb, 'farcolumn': farcolumn, 'ods': ods, 'docx': docx, 'numbers': numbers}[sys.argv[1]](
        sys.argv[2])
