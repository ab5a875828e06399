/*
 * Converts VCL design values into Qt values: TColor numbers and colour names into QColor, Font.*
 * properties into QFont, alignment names into Qt::Alignment, and VCL edit masks into Qt input
 * masks. A colour name is looked up in the table to get its number, and that number then goes
 * through VclColor. System-colour numbers are passed to SystemColor, which reads the application
 * palette at the moment of the call, so they follow whatever palette is current. ColorOf and
 * FontOf read a TComponentNode's properties; where a property is absent they fall back to an
 * invalid colour or to the given base font.
 */
#include "platform/widgets/vcl_values.h"

#include <QApplication>
#include <QPalette>

#include "platform/designs/component_tree.h"

namespace {

// Value is qint64 so that numbers such as 0xFF000005 stay positive here; VclColor keeps only their
// low 32 bits.
struct TNamedColor {
    const char* Name;
    qint64 Value;
};

// The standard colours by name; system colours carry their index in the low byte.
const TNamedColor kNamedColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
};

// The classic Windows system colours, used where the palette has no counterpart.
QColor SystemColor(int index) {
    // The palette is read on every call, so a palette change takes effect on the next lookup
    // without any cache to clear.
    const QPalette pal = QApplication::palette();
    switch (index) {
        // Indices with a palette role use it: clWindow (index 5) gives Base, and clBtnFace (15)
        // and clMenu (4) both give Button. A few indices get fixed colours, and every unlisted
        // index, clScrollBar (0) among them, falls back to Window.
        case 5:
            return pal.color(QPalette::Base);
        case 8:
        case 7:
            return pal.color(QPalette::Text);
        case 13:
            return pal.color(QPalette::Highlight);
        case 14:
            return pal.color(QPalette::HighlightedText);
        case 15:
        case 4:
            return pal.color(QPalette::Button);
        case 18:
            return pal.color(QPalette::ButtonText);
        case 16:
            return pal.color(QPalette::Dark);
        case 17:
            return pal.color(QPalette::PlaceholderText);
        case 20:
            return pal.color(QPalette::Light);
        case 21:
            return pal.color(QPalette::Shadow);
        case 22:
            return pal.color(QPalette::Midlight);
        case 23:
            return pal.color(QPalette::ToolTipText);
        case 24:
            return pal.color(QPalette::ToolTipBase);
        case 12:
            return QColor(0xAB, 0xAB, 0xAB);
        case 2:
            return QColor(0x00, 0x54, 0xE3);
        case 9:
            return Qt::white;
        default:
            return pal.color(QPalette::Window);
    }
}

}  // namespace

QColor VclColor(qint64 value) {
    // Only the low 32 bits count, so a negative or wider qint64 is read as its 32-bit pattern.
    const quint32 v = static_cast<quint32>(value);
    // clNone and clDefault both yield an invalid QColor, which callers take as "no colour given"
    // and test with isValid.
    if (v == 0x1FFFFFFF || v == 0x20000000)
        return QColor();
    // A high byte of 0xFF or 0x80 marks a system colour whose index is the low byte, so 0xFF000005
    // and 0x80000005 both reach SystemColor(5).
    if ((v & 0xFF000000u) == 0xFF000000u || (v & 0xFF000000u) == 0x80000000u)
        return SystemColor(static_cast<int>(v & 0xFF));
    // The byte order is 0x00BBGGRR: clRed 0x0000FF gives red 0xFF, green 0 and blue 0; any bits in
    // the high byte other than the two marks above are ignored.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

QColor VclColorByName(const QString& name, bool* ok) {
    for (const TNamedColor& c : kNamedColors) {
        // A linear, case-insensitive scan, so "CLBTNFACE" matches clBtnFace. clNone returns an
        // invalid colour with ok set to true, so only ok can tell a known "no colour" from an
        // unknown name.
        if (name.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return VclColor(c.Value);
        }
    }
    if (ok)
        *ok = false;
    return QColor();
}

// Integers go through VclColor and identifiers through VclColorByName; an absent property or any
// other kind, such as a quoted string, gives an invalid colour.
QColor ColorOf(const TComponentNode& node, const QString& property) {
    const TPropValue* v = node.Find(property);
    if (!v)
        return QColor();
    if (v->Kind == TValueKind::Integer)
        return VclColor(v->Int);
    if (v->Kind == TValueKind::Identifier)
        return VclColorByName(v->Text);
    return QColor();
}

QFont FontOf(const TComponentNode& node, const QFont& base, QColor* color) {
    QFont f = base;
    // The design's family comes first; the fallbacks after it are only used for glyphs or families
    // this system lacks.
    if (const TPropValue* name = node.Find(QStringLiteral("Font.Name"))) {
        const QString family = name->ToText();
        // Designs name Windows fonts; the nearest family on this system renders them.
        if (family == u"宋体" || family.compare(u"SimSun", Qt::CaseInsensitive) == 0 ||
            family.compare(u"MS Sans Serif", Qt::CaseInsensitive) == 0 || family == u"Tahoma")
            f.setFamilies({family, QStringLiteral("WenQuanYi Micro Hei"),
                           QStringLiteral("Noto Sans CJK SC")});
        else
            f.setFamilies({family, QStringLiteral("WenQuanYi Micro Hei")});
    }
    // Font.Height wins over Font.Size. A negative height is taken as pixels (-13 gives 13 px), a
    // positive one is scaled by 3/4 (16 gives 12 px), and zero keeps the base size.
    if (const TPropValue* h = node.Find(QStringLiteral("Font.Height"))) {
        const qint64 height = h->ToInt();
        if (height < 0)
            f.setPixelSize(static_cast<int>(-height));
        else if (height > 0)
            f.setPixelSize(static_cast<int>(height * 3 / 4));
    } else if (const TPropValue* s = node.Find(QStringLiteral("Font.Size"))) {
        // A non-positive Font.Size leaves the base point size.
        if (s->ToInt() > 0)
            f.setPointSize(static_cast<int>(s->ToInt()));
    }
    // When Font.Style is present every flag is set or cleared from it, so an empty set clears a
    // bold or italic base font; when it is absent the base style stays.
    if (const TPropValue* st = node.Find(QStringLiteral("Font.Style"))) {
        f.setBold(st->Items.contains(QStringLiteral("fsBold"), Qt::CaseInsensitive));
        f.setItalic(st->Items.contains(QStringLiteral("fsItalic"), Qt::CaseInsensitive));
        f.setUnderline(st->Items.contains(QStringLiteral("fsUnderline"), Qt::CaseInsensitive));
        f.setStrikeOut(st->Items.contains(QStringLiteral("fsStrikeOut"), Qt::CaseInsensitive));
    }
    // The colour is written even when Font.Color is absent, in which case it is invalid.
    if (color)
        *color = ColorOf(node, QStringLiteral("Font.Color"));
    return f;
}

// Anything other than the two names, taLeftJustify and an empty string included, gives left
// alignment; the vertical part is always centred.
Qt::Alignment AlignmentOf(const QString& a) {
    if (a.compare(u"taRightJustify", Qt::CaseInsensitive) == 0)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (a.compare(u"taCenter", Qt::CaseInsensitive) == 0)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// An empty VCL mask gives an empty string with no blank suffix, which clears the Qt mask.
QString QtInputMask(const QString& vclMask) {
    if (vclMask.isEmpty())
        return QString();
    // The second part of a VCL mask is not used; only the mask itself (part 0) and the blank
    // character (part 2) are read.
    const QStringList parts = vclMask.split(u';');
    const QString mask = parts[0];
    // Only the first character of the third part is used as the blank; without one, '_' is the
    // blank.
    const QString blank =
        parts.size() > 2 && !parts[2].isEmpty() ? parts[2].left(1) : QStringLiteral("_");
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
            // Example: "!9999-99-99;1;_" drops '!', maps each '9' to '0' and keeps '-' as it is,
            // giving "0000-00-00;_".
            case u'!':
                break;  // leading blanks: no counterpart
            // An escaped character stays escaped; a trailing lone backslash is dropped.
            case u'\\':
                if (i + 1 < mask.size())
                    out += u'\\' + QString(mask[++i]);
                break;
            case u'L':
                out += u'A';
                break;
            case u'l':
                out += u'a';
                break;
            case u'A':
                out += u'N';
                break;
            case u'a':
                out += u'n';
                break;
            case u'C':
                out += u'X';
                break;
            case u'c':
                out += u'x';
                break;
            // The digit codes swap: VCL '0' (digit required) becomes Qt '9', and VCL '9' becomes
            // Qt '0'.
            case u'0':
                out += u'9';
                break;
            case u'9':
                out += u'0';
                break;
            case u'#':
                out += u'#';
                break;
            case u'>':
            case u'<':
                // "<>" together becomes Qt's '!', which ends case conversion; a single '<' or '>'
                // passes through unchanged.
                if (c == u'<' && i + 1 < mask.size() && mask[i + 1] == u'>') {
                    out += u'!';
                    ++i;
                } else {
                    out += c;
                }
                break;
            // Any other character is a literal; if Qt would read it as a mask code it is escaped,
            // so 'D' becomes "\D" while '-' or '/' pass through unchanged.
            default:
                // Characters Qt reads as mask characters are literals in the VCL.
                if (QStringLiteral("AaNnXx90Dd#HhBb><!\\").contains(c))
                    out += u'\\';
                out += c;
                break;
        }
    }
    // The blank is appended after ';' in Qt's "mask;blank" form.
    return out + u';' + blank;
}
