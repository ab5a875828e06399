/*
 * Keeps an INI file as a list of sections, each holding its raw lines, so comments, blank lines
 * and layout survive a rewrite. The constructor reads and parses the file once. Reads and writes
 * then work in memory, matching section and key names without regard to case, until UpdateFile
 * writes everything back. Section 0 holds the lines before any header and has no name; lookups
 * never reach it, and it is written first, without a header.
 */
#include "platform/settings/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QString DecodeTextFile(const QByteArray& bytes) {
    QByteArray b = bytes;
    // The UTF-8 byte order mark is dropped so that it never sticks to the first key.
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(b);
    // Strict UTF-8 first. Any invalid sequence falls back to GBK when that converter is available,
    // else to Latin-1, which accepts any bytes.
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GBK");
    if (gbk.isValid())
        return gbk.decode(b);
    return QString::fromLatin1(b);
}

TIniFile::TIniFile(QString fileName) : FileName_(std::move(fileName)) {
    Sections_.append(TSection{});
    QFile f(FileName_);
    // A missing or unreadable file leaves an empty set of settings; UpdateFile then creates the
    // file.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = DecodeTextFile(f.readAll());
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        // Text that ends in a newline splits into a last empty piece; dropping it keeps each load
        // and save from adding a blank line.
        if (i == lines.size() - 1 && raw.isEmpty())
            break;
        const QString t = raw.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            // "[ Main ]" names the section "Main". A repeated header makes a separate section, and
            // lookups find only the first of them.
            Sections_.append(TSection{t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        TLine line;
        line.Raw = raw;
        const int eq = raw.indexOf(u'=');
        // A key needs an '=' after at least one character and no leading ';' or '#': "a = b" gives
        // key "a" and value "b". Other lines keep only Raw.
        if (eq > 0 && !t.startsWith(u';') && !t.startsWith(u'#')) {
            line.Key = raw.left(eq).trimmed();
            line.Value = raw.mid(eq + 1).trimmed();
        }
        Sections_.last().Lines.append(line);
    }
}

const TIniFile::TSection* TIniFile::FindSection(const QString& name) const {
    for (int i = 1; i < Sections_.size(); ++i) {
        if (Sections_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return &Sections_[i];
    }
    return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& name) {
    return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    if (const TSection* s = FindSection(section)) {
        for (const TLine& l : s->Lines) {
            // When a key repeats, the first matching line wins.
            if (!l.Key.isEmpty() && l.Key.compare(key, Qt::CaseInsensitive) == 0)
                return l.Value;
        }
    }
    return def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    const QString v = ReadString(section, key);
    // "0x1F" reads as 31; an empty or non-numeric value gives def.
    const int n = v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? v.mid(2).toInt(&ok, 16)
                                                                         : v.toInt(&ok);
    return ok ? n : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    // Any nonzero number is true; text such as "yes" is not a number and gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    if (const TSection* s = FindSection(section)) {
        for (const TLine& l : s->Lines) {
            if (!l.Key.isEmpty() && l.Key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    QStringList keys;
    if (const TSection* s = FindSection(section)) {
        for (const TLine& l : s->Lines) {
            if (!l.Key.isEmpty())
                keys << l.Key;
        }
    }
    return keys;
}

QStringList TIniFile::Sections() const {
    QStringList names;
    for (int i = 1; i < Sections_.size(); ++i)
        names << Sections_[i].Name;
    return names;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    TSection* s = FindSection(section);
    if (!s) {
        Sections_.append(TSection{section, {}});
        s = &Sections_.last();
    }
    for (TLine& l : s->Lines) {
        if (!l.Key.isEmpty() && l.Key.compare(key, Qt::CaseInsensitive) == 0) {
            l.Value = value;
            // The line is rebuilt, so its old spacing and any text after the value are replaced.
            l.Raw = l.Key + u'=' + value;
            return;
        }
    }
    // A new key goes after the last key, before trailing blank lines.
    int at = static_cast<int>(s->Lines.size());
    // For example, lines "a=1", "b=2", "", "" give at = 2, so the new key follows b.
    while (at > 0 && s->Lines[at - 1].Key.isEmpty() && s->Lines[at - 1].Raw.trimmed().isEmpty())
        --at;
    s->Lines.insert(at, TLine{key, value, key + u'=' + value});
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
    if (TSection* s = FindSection(section)) {
        // Every line with the key is removed, repeats included.
        s->Lines.removeIf([&](const TLine& l) {
            return !l.Key.isEmpty() && l.Key.compare(key, Qt::CaseInsensitive) == 0;
        });
    }
}

void TIniFile::EraseSection(const QString& section) {
    for (int i = 1; i < Sections_.size(); ++i) {
        if (Sections_[i].Name.compare(section, Qt::CaseInsensitive) == 0) {
            // Only the first section of that name is removed.
            Sections_.removeAt(i);
            return;
        }
    }
}

bool TIniFile::UpdateFile() const {
    QString out;
    for (int i = 0; i < Sections_.size(); ++i) {
        if (i > 0)
            out += u'[' + Sections_[i].Name + QStringLiteral("]\n");
        for (const TLine& l : Sections_[i].Lines)
            out += l.Raw + u'\n';
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(FileName_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Always written as UTF-8 without a byte order mark, whatever encoding the file was read in.
    f.write(out.toUtf8());
    return f.commit();
}
