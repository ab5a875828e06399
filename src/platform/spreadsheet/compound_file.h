#pragma once

#include <QByteArray>
#include <QString>

// Largest compound file (a legacy .xls workbook) read into memory.
inline constexpr qint64 kMaxCompoundFileBytes = 256LL * 1024 * 1024;

// Reads a stream of the root storage of a compound file (the container of legacy Office
// documents: sectors chained by an allocation table, small streams in a mini stream). Only
// what a workbook reader needs: no writing, no nested storages.
class TCompoundFile {
  public:
    // False with the reason in error when the file cannot be read or is no compound file.
    bool Open(const QString& fileName, QString* error);
    // The stream of that name (compared without regard to case) directly under the root; false
    // when there is none or its sectors are damaged.
    bool ReadStream(const QString& name, QByteArray* data) const;

  private:
    // Follows a chain of sectors of `table` from `start` and gathers `size` bytes of them
    // from `source`, whose sector n starts at (n + skip) * sectorSize; a size of -1 takes the
    // whole chain. False when the chain leaves the table or the source, or loops.
    static bool ReadChain(const QByteArray& table, quint32 start, qint64 size,
                          const QByteArray& source, int sectorSize, int skip, QByteArray* data);

    QByteArray File_;
    int SectorSize_ = 512;
    QByteArray Fat_;        // the allocation table: one 32-bit next sector per sector
    QByteArray Directory_;  // the directory entries, 128 bytes each
    QByteArray MiniFat_;
    QByteArray MiniStream_;
    quint32 MiniCutoff_ = 4096;
};
