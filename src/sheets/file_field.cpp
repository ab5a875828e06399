/*
 * Attaches one Word document or picture to each record, or to each row of a table of several
 * records, keeping a stored copy in the sheet's storage folder and a working copy in the
 * controller's working folder. Calculate brings the stored file into the working folder and shows
 * it. ChooseFile, AddFile and ClearFile change the column and record the change, either in NewFile
 * or in FileMap's stored/current pairs. Saving takes two steps: StoreBesideColumn copies newly
 * chosen working files into storage before the rows are written, and StoredBesideColumn, after the
 * commit, removes stored files that no row names any more. Enter and Leave offer and withdraw the
 * view's edit and clear commands while the control has the focus.
 */
#include "sheets/file_field.h"
#include "sheets/kinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/db/db_error.h"
#include "platform/ui/prompts.h"
#include "sheets/sheet_data.h"

namespace {

// Copies a file over another in one step: the target is either the old file or the whole new
// one, never a part.
bool CopyFileReplacing(const QString& from, const QString& to, QString& error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString();
        return false;
    }
    // QSaveFile writes to a temporary file and only commit() puts it in place, so an error before
    // the commit leaves any existing target as it was.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        error = target.errorString();
        return false;
    }
    QByteArray block;
    // Reads in blocks of 1 << 20 = 1048576 bytes; an empty read ends the loop both at end of file
    // and on a read error, and the check after the loop tells these apart.
    while (!(block = source.read(1 << 20)).isEmpty()) {
        if (target.write(block) != block.size()) {
            error = target.errorString();
            target.cancelWriting();
            return false;
        }
    }
    if (source.error() != QFileDevice::NoError) {
        error = source.errorString();
        target.cancelWriting();
        return false;
    }
    if (!target.commit()) {
        error = target.errorString();
        return false;
    }
    // The owner's read and write bits are added to whatever permissions the committed file has.
    QFile::setPermissions(
        to, QFile::permissions(to) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString ColumnText(const TField* column) {
    // A missing or null column reads as no name, so callers need only test for an empty string.
    return !column || column->IsNull() ? QString() : column->AsString();
}

}  // namespace

// ---- where the files are ------------------------------------------------------------------------

bool TFileField::Writable() const {
    const TField* column = OwnColumn();
    return column && !column->ReadOnly && !ReadOnly && Sheet && !Sheet->IsReadOnly() &&
           Sheet->IsEditable();
}

bool TFileField::PerRow() const {
    const TSheetData* d = Data();
    return d && d->IsMultiRecord();
}

QString TFileField::WorkingPath(const QString& name) const {
    const QString folder =
        Sheet && Sheet->SheetHost() ? Sheet->SheetHost()->WorkingFolder() : QString();
    // Both a working folder and a plain file name are required; callers such as FetchStoredFile
    // and AddFile treat the empty result as a copy that cannot be made.
    return IsPlainFileName(name) && !folder.isEmpty() ? folder + u'/' + name : QString();
}

QString TFileField::StoredPath(const QString& name) const {
    const QString folder = Sheet ? Sheet->FileStorageFolder() : QString();
    return IsPlainFileName(name) && !folder.isEmpty() ? folder + u'/' + name : QString();
}

// With RecID 42 and InFieldID 7 the prefix is "F42_7_"; the underscores keep field 70 ("F42_70_")
// or case 420 ("F420_7_") from matching.
bool TFileField::OwnsName(const QString& name) const {
    const TSheetData* d = Data();
    return d && IsPlainFileName(name) &&
           name.startsWith(u'F' + QString::number(d->RecID) + u'_' + QString::number(InFieldID) +
                           u'_');
}

TFileField::TFilePair* TFileField::PairOf(const QString& name) {
    // The first pair that names it on either side wins.
    for (TFilePair& p : FileMap)
        if (p.Stored == name || p.Current == name)
            return &p;
    return nullptr;
}

QSet<QString> TFileField::HeldNames() const {
    QSet<QString> held;
    const TField* column = OwnColumn();
    const TSheetData* d = Data();
    if (!column || !d)
        return held;
    // Every row of the case, whatever the filter shows now.
    for (const auto& row : d->DataSet.Store().Rows) {
        // Deleted rows are skipped, so a file that only a deleted row named counts as no longer
        // held.
        if (row->Status == TUpdateStatus::Deleted)
            continue;
        const QVariant v = row->Value(column->Index());
        if (!v.isNull() && !v.toString().isEmpty())
            held << v.toString();
    }
    return held;
}

QString TFileField::NameForChosenFile(const QString& path) const {
    const TSheetData* d = Data();
    QString prefix =
        u'F' + QString::number(d ? d->RecID : 0) + u'_' + QString::number(InFieldID) + u'_';
    // Per-row names add the row's DetailNum, giving for example "F42_7_3_" for case 42, field 7,
    // row 3, so the rows of one case never share a name.
    if (PerRow()) {
        const TField* number = d->DataSet.FindField(kDetailNum);
        prefix += QString::number(number ? number->AsInteger() : 0) + u'_';
    }
    const QFileInfo info(path);
    QString stem = WindowsSafeFileName(info.completeBaseName());
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // The column holds the whole name: a long chosen name is shortened, its type kept.
    const TField* column = OwnColumn();
    // A column size of 0 or less means no limit. Otherwise the stem loses one character at a time
    // until GbkLength of the whole name fits; the loop also stops once the stem is empty, even if
    // prefix and suffix alone are longer.
    const int room = column && column->Size() > 0 ? column->Size() : 0;
    while (room > 0 && !stem.isEmpty() && GbkLength(prefix + stem + suffix) > room)
        stem.chop(1);
    return prefix + stem + WindowsSafeFileName(suffix);
}

// ---- showing ------------------------------------------------------------------------------------

bool TFileField::FetchStoredFile(const QString& name) {
    const QString from = StoredPath(name);
    const QString to = WorkingPath(name);
    QString error;
    // Nothing is copied when either path is empty or the stored file is not a regular file; a copy
    // error is treated like a missing file.
    if (!from.isEmpty() && !to.isEmpty() && QFileInfo(from).isFile() &&
        CopyFileReplacing(from, to, error))
        return true;
    // Each missing file is told once, not at every move between records.
    if (!ToldMissing_.contains(name)) {
        ToldMissing_ << name;
        ShowWarning(QStringLiteral("OLE字段文件已不存在"));
    }
    return false;
}

void TFileField::Show(const QString& name) {
    const QString path = WorkingPath(name);
    // Any failure leaves Loaded_ false and the control emptied; AddFile reads Loaded_ to undo a
    // choice that cannot be shown.
    if (name.isEmpty() || path.isEmpty() || !QFileInfo(path).isFile()) {
        Loaded_ = false;
        if (Control)
            Control->ShowFile(QString());
        return;
    }
    // Without a control, the file counts as loaded.
    Loaded_ = Control ? Control->ShowFile(path) : true;
}

void TFileField::Calculate(bool) {
    CalcDone = true;
    const TField* column = OwnColumn();
    if (!column)
        return;
    const QString value = ColumnText(column);
    if (!PerRow()) {
        // A choice not yet saved holds while the column still names it.
        if (NewFile && value != FileName)
            NewFile = false;
        if (!NewFile) {
            FileName = value;
            StoredName = value;
            // A stored file that cannot be fetched leaves FileName empty, so nothing is shown,
            // while StoredName keeps the column's name.
            if (!value.isEmpty() && !FetchStoredFile(value))
                FileName.clear();
        }
        Show(FileName);
        return;
    }
    FileName = value;
    if (!value.isEmpty()) {
        TFilePair* pair = PairOf(value);
        // A row whose column went back to its stored file dropped the choice made for it.
        if (pair && pair->Stored == value)
            pair->Current = value;
        // A name seen for the first time is taken as stored, so its pair holds the same name on
        // both sides.
        if (!pair)
            FileMap.append({value, value});
        // Fetches only for a new pair or when the working copy is gone; a chosen file that is not
        // yet saved exists only as its working copy and is never fetched.
        if ((!pair || !QFileInfo::exists(WorkingPath(value))) && !FetchStoredFile(value))
            FileName.clear();
    }
    Show(FileName);
}

// ---- commands -----------------------------------------------------------------------------------

void TFileField::Enter() {
    TSheetView* view = Sheet && Sheet->SheetHost() ? Sheet->SheetHost()->View() : nullptr;
    if (!view || !Writable())
        return;
    // Both commands are offered only while the field is writable; the clear command's last
    // argument is true only when the column holds a name.
    view->SetCommand(
        kCmdEditFile, true, [this] { ChooseFile(); }, true);
    view->SetCommand(
        kCmdClearFile, true, [this] { ClearFile(); }, !ColumnText(OwnColumn()).isEmpty());
}

void TFileField::Leave() {
    TSheetView* view = Sheet && Sheet->SheetHost() ? Sheet->SheetHost()->View() : nullptr;
    if (!view)
        return;
    // Empty handlers are set, so the commands no longer act on this field once it has lost the
    // focus.
    view->SetCommand(kCmdEditFile, true, {}, false);
    view->SetCommand(kCmdClearFile, true, {}, false);
}

void TFileField::ChooseFile() {
    TSheetView* view = Sheet && Sheet->SheetHost() ? Sheet->SheetHost()->View() : nullptr;
    if (!view || !Writable())
        return;
    // The record is put into edit before the file dialog opens, so a record that cannot be edited
    // asks for no file; EAbort cancels silently.
    try {
        OwnColumn()->DataSet()->Edit();
    } catch (const EAbort&) {
        return;
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
        return;
    }
    const QString path = view->ChooseFieldFile(*this);
    if (!path.isEmpty())
        AddFile(path);
}

bool TFileField::AddFile(const QString& path) {
    if (!Writable())
        return false;
    // The suffix is compared upper-cased, so "photo.jpg" passes and "scan.png" is refused.
    static const QStringList kTypes = {QStringLiteral("DOC"), QStringLiteral("DOCX"),
                                       QStringLiteral("BMP"), QStringLiteral("JPG"),
                                       QStringLiteral("JPEG")};
    const QFileInfo chosen(path);
    if (!kTypes.contains(chosen.suffix().toUpper())) {
        ShowError(QStringLiteral("只能添加Word文档和指定格式的图片文件"));
        return false;
    }
    // A path that does not exist also reports size 0 and is refused here.
    if (chosen.size() == 0) {
        ShowError(QStringLiteral("所添加的文件大小为零，添加文件失败。"));
        return false;
    }
    TField* column = OwnColumn();
    TClientDataSet& ds = *column->DataSet();
    try {
        ds.Edit();
        const QString name = NameForChosenFile(path);
        const QString work = WorkingPath(name);
        QString error;
        // The chosen file is first copied under its new name into the working folder; the column
        // stays unchanged if this copy fails.
        if (work.isEmpty() || !CopyFileReplacing(path, work, error)) {
            ShowError(QStringLiteral("文件“%1”未能复制到临时文件夹（%2），添加文件失败。")
                          .arg(chosen.fileName(), error));
            return false;
        }
        const QString previous = ColumnText(column);
        if (PerRow()) {
            // The marker makes Stored differ from Current, so StoreBesideColumn copies the file
            // and StoredBesideColumn never deletes the marker name; the current pair count is
            // appended to it.
            const QString marker = kNoStoredFile + QString::number(FileMap.size());
            TFilePair* pair = nullptr;
            // The row's pair is found by the name its column held before this choice; a row that
            // had no name gets a new pair.
            for (TFilePair& p : FileMap)
                if (!pair && !previous.isEmpty() && p.Current == previous)
                    pair = &p;
            if (!pair) {
                FileMap.append({marker, name});
            } else {
                // The same name chosen again is a new file all the same: it is stored anew.
                if (pair->Stored == name)
                    pair->Stored = marker;
                pair->Current = name;
            }
        } else {
            // On the main table, NewFile stops Calculate from replacing the choice with the stored
            // file until the save.
            NewFile = true;
        }
        FileName = name;
        column->SetValue(name);
        ds.Post();
        if (Sheet)
            Sheet->SetModified(true);
        // Calculate shows the working copy and sets Loaded_, which decides whether the choice is
        // kept.
        Calculate(true);
        if (!Loaded_) {
            // The record keeps no name of a file that cannot be shown.
            ds.Edit();
            column->Clear();
            if (PerRow()) {
                if (TFilePair* p = PairOf(name))
                    p->Current.clear();
            } else {
                FileName.clear();
            }
            ds.Post();
            Calculate(true);
            ShowInfo(QStringLiteral("加载文件失败"));
            Enter();
            return false;
        }
    } catch (const EAbort&) {
        return false;
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
        return false;
    }
    // Enter runs again so that the clear command is offered now that the column holds a name.
    Enter();
    return true;
}

void TFileField::ClearFile() {
    if (!Writable())
        return;
    TField* column = OwnColumn();
    TClientDataSet& ds = *column->DataSet();
    try {
        ds.Edit();
        const QString previous = ColumnText(column);
        column->Clear();
        if (PerRow()) {
            // The row's pair loses its current name, so after the next save its stored file is no
            // longer held and is removed.
            if (TFilePair* p = previous.isEmpty() ? nullptr : PairOf(previous))
                p->Current.clear();
        } else {
            // NewFile together with an empty FileName makes StoredBesideColumn remove StoredName
            // after the next save.
            NewFile = true;
        }
        FileName.clear();
        Calculate(true);
        ds.Post();
    } catch (const EAbort&) {
        return;
    } catch (const EDatabaseError& e) {
        ShowError(e.Message());
        return;
    }
    if (Sheet)
        Sheet->SetModified(true);
    // Enter refreshes the commands, so clear is no longer offered.
    Enter();
}

// ---- storing ------------------------------------------------------------------------------------

bool TFileField::StoreBesideColumn(QString& error) {
    // Cleared first, so a store that fails or returns early leaves StoredBesideColumn with nothing
    // to do.
    Prepared_ = false;
    if (!OwnColumn() || !Data())
        return true;
    // What the rows hold now decides: a name no row holds is neither stored nor kept.
    Held_ = HeldNames();
    QStringList copies;
    if (!PerRow()) {
        const QString value = Held_.isEmpty() ? QString() : *Held_.constBegin();
        // Only a choice still in the column is copied; a cleared file copies nothing.
        if (NewFile && !value.isEmpty() && value == FileName)
            copies << value;
    } else {
        // Copies each pair whose current name differs from its stored one and is still held; a
        // pair with an empty current name is never held.
        for (const TFilePair& p : FileMap)
            if (p.Current != p.Stored && Held_.contains(p.Current))
                copies << p.Current;
    }
    const QString folder = Sheet ? Sheet->FileStorageFolder() : QString();
    for (const QString& name : copies) {
        const QString from = WorkingPath(name);
        const QString to = StoredPath(name);
        QString reason;
        if (from.isEmpty() || to.isEmpty())
            reason = QStringLiteral("文件名不能用作存储文件的名称");
        else if (!QDir().mkpath(folder))
            reason = QStringLiteral("无法建立文件夹");
        else
            CopyFileReplacing(from, to, reason);
        // CopyFileReplacing sets a reason only on failure; the first failure refuses the whole
        // save.
        if (!reason.isEmpty()) {
            error = QStringLiteral("字段“%1”的文件“%2”未能存入文件夹“%3”（%4），表单没有存盘。")
                        .arg(Caption, name, QDir::toNativeSeparators(folder), reason);
            return false;
        }
    }
    // Set only after every copy has succeeded.
    Prepared_ = true;
    return true;
}

void TFileField::StoredBesideColumn() {
    if (!Prepared_)
        return;
    // Reset, so that one store allows one clean-up.
    Prepared_ = false;
    const auto dropStored = [this](const QString& name) {
        // Only a file this field named for this case, and no row holds any more.
        if (!name.startsWith(kNoStoredFile) && !Held_.contains(name) && OwnsName(name))
            QFile::remove(StoredPath(name));
    };
    if (!PerRow()) {
        const QString value = Held_.isEmpty() ? QString() : *Held_.constBegin();
        // For example, with StoredName "F42_7_a.doc" and a saved new choice "F42_7_b.doc", a is
        // removed and StoredName becomes b. After ClearFile, value and FileName are both empty, so
        // the old stored file is removed.
        if (NewFile && value == FileName && StoredName != value)
            dropStored(StoredName);
        NewFile = false;
        StoredName = value;
        return;
    }
    QList<TFilePair> kept;
    // For example, a pair {"F42_7_1_a.doc", "F42_7_1_b.doc"} with b held has a removed (as this
    // field's and no longer held) and becomes {b, b}; a pair with neither name held disappears.
    for (const TFilePair& p : FileMap) {
        dropStored(p.Stored);
        if (Held_.contains(p.Current))
            kept.append({p.Current, p.Current});
        else if (Held_.contains(p.Stored))
            kept.append({p.Stored, p.Stored});
    }
    FileMap = kept;
}

void RegisterFileFieldKind() {
    RegisterFieldClass(QStringLiteral("TFileField"), [] { return std::make_unique<TFileField>(); });
}
