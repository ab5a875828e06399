#include "platform/access/access_import.h"

// libmdb's header declares its functions inside extern "C" and includes glib there; glib's own
// C++ parts must come first.
#include <glib.h>
#include <mdbtools.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QVariant>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/db/catalog.h"
#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"

namespace {

// Text and memo values arrive through buffers of this size; a memo that fills one would be
// cut, and is refused instead.
constexpr size_t kPlainBind = 16 * 1024;
constexpr size_t kMemoBind = 1024 * 1024;

struct TMdbClose {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TTableFree {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

MdbColumn* Column(MdbTableDef* t, unsigned i) {
    return static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
}

// The type our files give a column of the Access type, as a table copy between two Access
// files keeps it.
TColumnType TypeOf(const MdbColumn& c, bool jet3) {
    switch (c.col_type) {
        case MDB_BOOL:
            return {adBoolean, 2, 0, 0};
        case MDB_BYTE:
            return {adUnsignedTinyInt, 1, 3, 0};
        case MDB_INT:
            return {adSmallInt, 2, 5, 0};
        case MDB_LONGINT:
            return {adInteger, 4, 10, 0};
        case MDB_MONEY:
            return {adCurrency, 8, 19, 0};
        case MDB_FLOAT:
            return {adSingle, 4, 7, 0};
        case MDB_DOUBLE:
            return {adDouble, 8, 15, 0};
        case MDB_DATETIME:
            return {adDate, 8, 0, 0};
        case MDB_BINARY:
            return {adVarBinary, c.col_size, 0, 0};
        case MDB_TEXT:
            // Jet 4 keeps two bytes a character.
            return {adVarWChar, jet3 ? c.col_size : c.col_size / 2, 0, 0};
        case MDB_OLE:
            return {adLongVarBinary, 0, 0, 0};
        case MDB_MEMO:
            return {adLongVarWChar, 0, 0, 0};
        case MDB_REPID:
            return {adGUID, 16, 0, 0};
        case MDB_NUMERIC: {
            // libmdb reads the two bytes the other way round: the larger is the precision.
            const int precision = std::max(c.col_prec, c.col_scale);
            const int scale = std::min(c.col_prec, c.col_scale);
            return {adNumeric, 19, precision > 0 ? precision : 18, scale};
        }
        default:
            return {adEmpty, 0, 0, 0};
    }
}

qint64 LittleEndian(const unsigned char* p, int bytes) {
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<qint64>(v);
}

// Whether a Jet 4 file has a database password. The header from byte 0x18 on is masked with
// the RC4 stream of a fixed key; in it, the password (20 UTF-16 characters at 0x42) is masked
// again with the whole days of the creation date (a double at 0x72), repeated. Without a
// password, what is left is zero.
bool Jet4HasPassword(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(0x18 + 128);
    if (head.size() < 0x18 + 128)
        return false;
    // RC4 with the key C7 DA 39 6B.
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    unsigned char state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + key[i % 4]) & 0xFF;
        std::swap(state[i], state[j]);
    }
    unsigned char plain[128];
    for (int n = 0, i = 0, j = 0; n < 128; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        plain[n] = static_cast<unsigned char>(head[0x18 + n]) ^ state[(state[i] + state[j]) & 0xFF];
    }
    double created = 0;
    std::memcpy(&created, plain + (0x72 - 0x18), sizeof created);
    const auto days = static_cast<quint32>(
        std::isfinite(created) && std::abs(created) < 2e9 ? static_cast<qint32>(created) : 0);
    for (int n = 0; n < 40; ++n)
        if ((plain[(0x42 - 0x18) + n] ^ static_cast<unsigned char>(days >> (8 * (n % 4)))) != 0)
            return true;
    return false;
}

// Types whose values are taken from the row's bytes rather than from libmdb's text: numbers,
// dates, binary values, and the short texts of Jet 4, which are UTF-16.
bool ReadRaw(int type, bool jet3) {
    switch (type) {
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
        case MDB_MONEY:
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_DATETIME:
        case MDB_BINARY:
            return true;
        case MDB_TEXT:
            return !jet3;
        default:
            return false;
    }
}

// A Jet 4 text: UTF-16, or, after the mark FF FE, "compressed": runs of one byte per
// character (U+0000..U+00FF) and of two, each zero byte switching between them.
QString Jet4Text(const unsigned char* p, int len) {
    if (len < 2 || p[0] != 0xFF || p[1] != 0xFE)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), len / 2);
    QString text(len, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype n = 0;
    bool narrow = true;
    for (int i = 2; i < len;) {
        if (p[i] == 0) {
            narrow = !narrow;
            ++i;
        } else if (narrow) {
            out[n++] = p[i++];
        } else if (i + 1 < len) {
            out[n++] = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
            i += 2;
        } else {
            break;
        }
    }
    text.truncate(n);
    return text;
}

double DoubleAt(const unsigned char* p) {
    const quint64 bits = static_cast<quint64>(LittleEndian(p, 8));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float FloatAt(const unsigned char* p) {
    const quint32 bits = static_cast<quint32>(LittleEndian(p, 4));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Jet keeps a date as days since 30 December 1899; the fraction is the time of day, counted
// forwards even before that day.
QDateTime JetDate(double days) {
    const double whole = std::trunc(days);
    const qint64 ms = std::llround(std::fabs(days - whole) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(whole)), QTime(0, 0))
        .addMSecs(ms);
}

// Names that cannot stand in our statements are refused before anything is written.
QString NameProblem(const QString& kind, const QString& name) {
    try {
        CheckIdentifier(name);
        if (name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
            throw EDatabaseError(QString());
    } catch (const EDatabaseError&) {
        return QStringLiteral(
                   "%1名“%2”不是有效的名称（只能由文字、数字和下划线组成，不以数字开头），"
                   "无法导入。请先在 Access 中改名。")
            .arg(kind, name);
    }
    return QString();
}

struct TColumnPlan {
    MdbColumn* Col = nullptr;
    TColumnType Type;
    // Left uninitialised: libmdb writes what a value needs, so the pages of a large buffer
    // that no value reaches are never touched.
    std::unique_ptr<char[]> Buffer;
    int Length = 0;
};

}  // namespace

TAccessImport ImportAccessDatabase(const QString& source, const QString& dest,
                                   const std::function<bool(qint64, qint64)>& progress) {
    TAccessImport result;
    switch (DatabaseFileKind(source)) {
        case TDatabaseFileKind::Missing:
            result.Error = QStringLiteral("无法读取文件“%1”。").arg(source);
            return result;
        case TDatabaseFileKind::Access:
            break;
        default:
            result.Error = QStringLiteral("“%1”不是 Access 数据库文件。").arg(source);
            return result;
    }
    if (QFileInfo::exists(dest)) {
        result.Error = QStringLiteral("目标文件“%1”已存在。").arg(dest);
        return result;
    }
    std::unique_ptr<MdbHandle, TMdbClose> mdb(
        mdb_open(QFile::encodeName(source).constData(), MDB_NOFLAGS));
    const QString unreadable =
        QStringLiteral("无法读取 Access 数据库“%1”：文件已损坏，或已加密。").arg(source);
    if (!mdb || mdb->f->jet_version > MDB_VER_JET4) {
        result.Error = mdb ? QStringLiteral(
                                 "“%1”是 Access 2007 及以后的格式（.accdb），"
                                 "请在 Access 中另存为 2002-2003 格式（.mdb）后再导入。")
                                 .arg(source)
                           : unreadable;
        return result;
    }
    // A database password guards the data: it is not read past. libmdb unmasks the password
    // of Jet 3 files; that of Jet 4 files is read here.
    if (mdb->f->db_passwd[0] != '\0' ||
        (mdb->f->jet_version == MDB_VER_JET4 && Jet4HasPassword(source))) {
        result.Error =
            QStringLiteral("Access 数据库“%1”设有密码，无法导入。请先在 Access 中撤消密码。")
                .arg(source);
        return result;
    }
    const bool jet3 = mdb->f->jet_version == MDB_VER_JET3;
    result.Version = jet3 ? QStringLiteral("Jet 3") : QStringLiteral("Jet 4");
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        result.Error = unreadable;
        return result;
    }

    // The tables and their columns first: every name is checked before a file is made.
    std::vector<std::unique_ptr<MdbTableDef, TTableFree>> tables;
    qint64 total = 0;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        const QString name = QString::fromUtf8(entry->object_name);
        if (const QString problem = NameProblem(QStringLiteral("表"), name); !problem.isEmpty()) {
            result.Error = problem;
            return result;
        }
        std::unique_ptr<MdbTableDef, TTableFree> t(mdb_read_table(entry));
        if (!t || !mdb_read_columns(t.get())) {
            result.Error = unreadable;
            return result;
        }
        mdb_read_indices(t.get());
        for (unsigned c = 0; c < t->num_cols; ++c) {
            const QString column = QString::fromUtf8(Column(t.get(), c)->name);
            if (const QString problem =
                    NameProblem(QStringLiteral("表“%1”的字段").arg(name), column);
                !problem.isEmpty()) {
                result.Error = problem;
                return result;
            }
            if (TypeOf(*Column(t.get(), c), jet3).AdoType == adEmpty) {
                result.Error = QStringLiteral("表“%1”的字段“%2”的类型（%3）不能导入。")
                                   .arg(name, column)
                                   .arg(Column(t.get(), c)->col_type);
                return result;
            }
        }
        total += t->num_rows;
        tables.push_back(std::move(t));
    }

    // The file is written under a work name beside the target.
    const QFileInfo target(dest);
    QTemporaryFile work(
        target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!work.open()) {
        result.Error = QStringLiteral("无法在“%1”中写入文件。")
                           .arg(QDir::toNativeSeparators(target.absolutePath()));
        return result;
    }
    const QString workName = work.fileName();
    work.close();
    work.remove();

    qint64 done = 0;
    try {
        // The database is closed before the handler runs, so that its files can go.
        std::unique_ptr<TDatabase> out = TDatabase::Create(workName);
        // Indexes are sorted with a second thread.
        out->ExecuteNative(QStringLiteral("PRAGMA threads = 2"));
        TTransaction tx(*out);
        for (const auto& t : tables) {
            if (progress && !progress(done, total)) {
                result.Cancelled = true;
                throw EDatabaseError(QString());
            }
            const QString name = QString::fromUtf8(t->entry->object_name);
            TCatalogTable created;
            created.Name = name;
            std::vector<TColumnPlan> plan(t->num_cols);
            bool memo = false;
            for (unsigned c = 0; c < t->num_cols; ++c) {
                plan[c].Col = Column(t.get(), c);
                plan[c].Type = TypeOf(*plan[c].Col, jet3);
                memo |= plan[c].Col->col_type == MDB_MEMO;
                created.Columns.append({QString::fromUtf8(plan[c].Col->name), plan[c].Type, true});
            }
            for (unsigned k = 0; k < t->num_idxs; ++k) {
                const auto* ix = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, k));
                // Type 2 is the other side of a relationship, not an index of the table.
                if (ix->index_type == 2 || ix->num_keys == 0)
                    continue;
                TCatalogIndex index;
                index.Name = QString::fromUtf8(ix->name);
                index.PrimaryKey = ix->index_type == 1;
                index.Unique = index.PrimaryKey || (ix->flags & MDB_IDX_UNIQUE);
                for (unsigned j = 0; j < ix->num_keys; ++j) {
                    const int key = ix->key_col_num[j];
                    if (key >= 1 && static_cast<unsigned>(key) <= t->num_cols)
                        index.Columns << created.Columns[key - 1].Name;
                }
                if (index.Columns.size() == static_cast<qsizetype>(ix->num_keys))
                    created.Indexes.append(index);
            }
            // Other indexes are built once the rows are in: a sort of all keys at once
            // instead of one search of the tree per row.
            QList<TCatalogIndex> later;
            for (qsizetype i = created.Indexes.size() - 1; i >= 0; --i)
                if (!created.Indexes[i].PrimaryKey)
                    later.prepend(created.Indexes.takeAt(i));
            TCatalog(*out).CreateTable(created);

            const size_t bind = memo ? kMemoBind : kPlainBind;
            mdb_set_bind_size(mdb.get(), bind);
            QStringList names, marks;
            for (unsigned c = 0; c < t->num_cols; ++c) {
                // Numbers, dates and binary values are read from the row itself; libmdb
                // only has to print the others.
                if (!ReadRaw(plan[c].Col->col_type, jet3)) {
                    plan[c].Buffer.reset(new char[bind]);
                    plan[c].Buffer[0] = '\0';
                    mdb_bind_column(t.get(), static_cast<int>(c) + 1, plan[c].Buffer.get(),
                                    &plan[c].Length);
                }
                names << u'[' + created.Columns[static_cast<qsizetype>(c)].Name + u']';
                marks << QStringLiteral("?");
            }
            TStatement insert = out->Prepare(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                                 .arg(name, names.join(u','), marks.join(u',')));
            mdb_rewind_table(t.get());
            qint64 rows = 0;
            while (mdb_fetch_row(t.get())) {
                for (unsigned c = 0; c < t->num_cols; ++c) {
                    TColumnPlan& p = plan[c];
                    const MdbColumn* col = p.Col;
                    const unsigned char* raw = mdb->pg_buf + col->cur_value_start;
                    const int rawLen = col->cur_value_len;
                    QVariant v;
                    switch (col->col_type) {
                        case MDB_BOOL:
                            // Kept in the row's null mask: never null.
                            v = QVariant(p.Buffer[0] == '1');
                            break;
                        case MDB_BYTE:
                        case MDB_INT:
                        case MDB_LONGINT:
                            if (rawLen > 0)
                                v = col->col_type == MDB_BYTE
                                        ? LittleEndian(raw, 1)
                                        : static_cast<qint64>(
                                              col->col_type == MDB_INT
                                                  ? static_cast<qint16>(LittleEndian(raw, 2))
                                                  : static_cast<qint32>(LittleEndian(raw, 4)));
                            break;
                        case MDB_MONEY:
                            if (rawLen >= 8)
                                v = static_cast<double>(LittleEndian(raw, 8)) / 10000.0;
                            break;
                        case MDB_FLOAT:
                            if (rawLen >= 4)
                                v = static_cast<double>(FloatAt(raw));
                            break;
                        case MDB_DOUBLE:
                            if (rawLen >= 8)
                                v = DoubleAt(raw);
                            break;
                        case MDB_DATETIME:
                            if (rawLen >= 8)
                                v = JetDate(DoubleAt(raw));
                            break;
                        case MDB_BINARY:
                            if (rawLen > 0)
                                v = QByteArray(reinterpret_cast<const char*>(raw), rawLen);
                            break;
                        case MDB_OLE:
                            if (rawLen > 0) {
                                size_t size = 0;
                                void* data = mdb_ole_read_full(mdb.get(), p.Col, &size);
                                v = QByteArray(static_cast<const char*>(data),
                                               static_cast<qsizetype>(size));
                                std::free(data);
                            }
                            break;
                        case MDB_TEXT:
                            if (!jet3) {
                                if (rawLen > 0)
                                    v = Jet4Text(raw, rawLen);
                                break;
                            }
                            [[fallthrough]];
                        default:  // text, memo, numeric, replication id: as text
                            if (rawLen > 0) {
                                const size_t len = std::strlen(p.Buffer.get());
                                if (len + 8 >= bind)
                                    throw EDatabaseError(
                                        QStringLiteral("表“%1”的字段“%2”中有超过 %3 KB "
                                                       "的内容，无法完整导入。")
                                            .arg(name, QString::fromUtf8(col->name))
                                            .arg(bind / 1024));
                                v = QString::fromUtf8(p.Buffer.get(), static_cast<qsizetype>(len));
                            }
                            break;
                    }
                    insert.Bind(static_cast<int>(c), v);
                }
                insert.Execute();
                ++rows;
                ++done;
                if (progress && (done & 1023) == 0 && !progress(done, total)) {
                    result.Cancelled = true;
                    throw EDatabaseError(QString());
                }
            }
            for (const TCatalogIndex& index : later)
                TCatalog(*out).CreateIndex(name, index);
            result.Tables.append({name, rows});
            result.Rows += rows;
        }
        tx.Commit();
    } catch (const EDatabaseError& e) {
        result.Error = result.Cancelled ? QString() : e.Message();
    }
    if (result.Ok() && progress)
        progress(done, total);
    if (result.Ok() && !QFile::rename(workName, dest))
        result.Error = QStringLiteral("无法写入“%1”。").arg(dest);
    if (!result.Ok()) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(workName + QLatin1String(suffix));
        result.Tables.clear();
        result.Rows = 0;
    }
    return result;
}
