#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The parts of a word-processor package (a ZIP archive) held in memory, in their stored order.
class TDocxPackage {
  public:
    // Bounds of what is read: a template is a few hundred kilobytes; these refuse an archive
    // that would unpack without end.
    static constexpr int MaxEntries = 4000;
    static constexpr qint64 MaxTotalSize = 64LL * 1024 * 1024;

    // False, with `error`, when the bytes are no ZIP archive, exceed a bound or an entry cannot
    // be read.
    bool Read(const QByteArray& bytes, QString* error);
    // The archive with every part deflated and dated kPartDosDate/kPartDosTime (1980-01-01
    // 00:00, the first time the format can hold), so that equal parts give equal bytes; empty,
    // with `error`, when it cannot be written.
    QByteArray Write(QString* error) const;
    static constexpr quint16 kPartDosDate = (0 << 9) | (1 << 5) | 1;
    static constexpr quint16 kPartDosTime = 0;

    bool Contains(const QString& name) const { return IndexOf(name) >= 0; }
    QByteArray Part(const QString& name) const;
    // Replaces a part, or adds it at the end.
    void SetPart(const QString& name, const QByteArray& data);
    QStringList Names() const;

  private:
    int IndexOf(const QString& name) const;

    struct TPart {
        QString Name;
        QByteArray Data;
    };
    QList<TPart> Parts_;
};
