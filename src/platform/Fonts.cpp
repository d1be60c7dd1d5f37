#include "Fonts.h"

#include <QFont>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Fonts {

void install()
{
    QFont::insertSubstitutions(u"宋体"_s, QStringList{u"AR PL UMing CN"_s, u"WenQuanYi Micro Hei"_s});
    QFont::insertSubstitutions(u"SimSun"_s, QStringList{u"AR PL UMing CN"_s, u"WenQuanYi Micro Hei"_s});
    QFont::insertSubstitutions(u"楷体_GB2312"_s, QStringList{u"AR PL UKai CN"_s, u"AR PL UMing CN"_s});
    QFont::insertSubstitutions(u"楷体"_s, QStringList{u"AR PL UKai CN"_s, u"AR PL UMing CN"_s});
    QFont::insertSubstitutions(u"黑体"_s, QStringList{u"WenQuanYi Micro Hei"_s});
}

QString printFace()
{
    // A sans face with Chinese glyphs, where the original printed in Arial.
    return u"WenQuanYi Micro Hei"_s;
}

} // namespace Fonts
