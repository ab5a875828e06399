/*
 * Keeps the selected cases of one command and runs one action on them. Actions are created by
 * class name: ActItemClassName turns a tag into a name, and the registry turns the name into a new
 * object through a factory. CreateAction has to come before Execute, which hands the action this
 * data and frees it.
 */
#include "data/rec_data.h"

#include <QHash>
#include <map>

void TRecItem::Assign(const TRecItem* source) {
    // With a source every field is copied; without one only the keys below are reset, so
    // OwnerBizID, Rights, DispName and TransMemo keep their values.
    if (source) {
        *this = *source;
        return;
    }
    RecID = 0;
    BizID = -1;
    ProcBizID = -1;
    ActInstID = -1;
    ActDefID = -1;
    StepNum = 0;
    PartCount = 1;
    ActName.clear();
}

TRecData::TRecData() = default;
TRecData::~TRecData() = default;

TRecItem* TRecData::AddItem(int recId) {
    Items_.push_back(std::make_unique<TRecItem>());
    Items_.back()->RecID = recId;
    return Items_.back().get();
}

// Linear search; with duplicate IDs the first index wins, and -1 means not found.
int TRecData::IndexOfRecID(int recId) const {
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->RecID == recId)
            return i;
    }
    return -1;
}

void TRecData::Assign(const TRecData& source) {
    // Without this guard, clearing Items_ would also destroy the source's items before they were
    // copied.
    if (&source == this)
        return;
    Items_.clear();
    UserID = source.UserID;
    RecMode = source.RecMode;
    RecMode2 = source.RecMode2;
    Tag = source.Tag;
    for (int i = 0; i < source.Count(); ++i)
        AddItem(0)->Assign(source.Items(i));
}

namespace {

// A function-local static is built on first use, so registering from another file's static
// initializer still finds it. Only "TActItemType" is there from the start.
std::map<QString, TActItemFactory>& Registry() {
    static std::map<QString, TActItemFactory> registry = {
        {QStringLiteral("TActItemType"), [] { return std::make_unique<TActItemType>(); }}};
    return registry;
}

}  // namespace

bool TRecData::CreateAction(int tag) {
    // Resetting first means a failed lookup or a null factory leaves no action behind.
    Action_.reset();
    const auto it = Registry().find(ActItemClassName(tag));
    if (it == Registry().end() || !it->second)
        return false;
    Action_ = it->second();
    if (Action_)
        Action_->SetActionTag(tag);
    return Action_ != nullptr;
}

bool TRecData::Execute() {
    if (!Action_)
        return false;
    // The action is freed even when it throws: a command's action never outlives it.
    std::unique_ptr<TActItemType> action = std::move(Action_);
    action->SetRecData(this);
    return action->Execute();
}

bool TActItemType::CheckSelection(int) {
    // By default every selection is accepted, whatever the flags.
    return true;
}

QString ActItemClassName(int tag) {
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        const auto put = [&t](std::initializer_list<int> tags, const char* name) {
            for (int tag : tags)
                t.insert(tag, QString::fromLatin1(name));
        };
        const auto range = [&t](int from, int to, const char* name) {
            for (int tag = from; tag <= to; ++tag)
                t.insert(tag, QString::fromLatin1(name));
        };
        put({201}, "TInSheetItemType");
        put({202, 205}, "TPrnSheetItemType");
        put({203, 206}, "TMapItemType");
        put({204}, "TGlobeMapItemType");
        put({208}, "TImpDocItemType");
        put({214, 240, 606, 608, 610, 612, 614, 616, 618, 628, 630, 632, 634, 636, 638,
             642, 644, 650, 652, 680, 720, 722, 800, 802, 804, 806, 817, 818, 831},
            "TTransItemType");
        range(620, 626, "TTransItemType");
        range(646, 648, "TTransItemType");
        range(810, 815, "TTransItemType");
        put({238}, "TBulletinItemType");
        put({239, 850}, "TArchiveItemType");
        put({250}, "TRelOpItemType");
        put({256, 260}, "TRelRecItemType");
        put({655}, "TViewMemoItemType");
        put({726, 728}, "TRecDataExItemType");
        put({820, 821}, "TNoticeItemType");
        put({822, 823}, "TMeetingItemType");
        return t;
    }();
    // Tags with no entry map to the base class; for example 622 falls in the 620–626 range and
    // gives "TTransItemType", while 207 gives "TActItemType".
    return table.value(tag, QStringLiteral("TActItemType"));
}

void RegisterActItemClass(const QString& className, TActItemFactory factory) {
    Registry()[className] = std::move(factory);
}

void UnregisterActItemClass(const QString& className) {
    Registry().erase(className);
}

bool IsActItemClassRegistered(const QString& className) {
    return Registry().count(className) > 0;
}

int BitOf(int n, quint64 value) {
    if (n < 1 || n > 64)
        return 0;
    // Example: BitOf(3, 5) shifts 0b101 right by 2 and returns 1; an n of 0 or 65 returns 0
    // without shifting.
    return static_cast<int>((value >> (n - 1)) & 1u);
}
