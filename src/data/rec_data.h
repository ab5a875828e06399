#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Action tags of the buttons that open case windows.
inline constexpr int kActInSheet = 201;
inline constexpr int kActPrint = 202;
inline constexpr int kActAutoPrint = 205;
inline constexpr int kActImpDoc = 208;

// The rights the shell grants on a case of a report file: rights 1 to 12.
inline constexpr quint64 kAllRights = 4095;

// The context of one selected case.
class TRecItem {
  public:
    int RecID = 0;
    int BizID = 0;
    int ProcBizID = 0;   // handed to the workflow look-ups of the case window
    int OwnerBizID = 0;  // handed to the access look-up of the documents window
    quint64 Rights = 0;  // bit n (from 1): right n
    QString DispName;    // the report file's name; captions are built from it

    // The workflow client's context of the case: kept and copied, never used by this client.
    int ActInstID = 0;
    int ActDefID = 0;
    int StepNum = 0;
    int PartCount = 0;
    QString ActName;
    QString TransMemo;

    // Copies every field; with null, resets the keys of the case to "none".
    void Assign(const TRecItem* source);
};

class TActItemType;

// The selected cases and the action to run on them, for the length of one command.
class TRecData {
  public:
    TRecData();
    ~TRecData();
    TRecData(const TRecData&) = delete;
    TRecData& operator=(const TRecData&) = delete;

    int UserID = 0;
    int RecMode = 0;  // 1: the window works on one record of a case rather than the whole case
    int RecMode2 = 0;
    int Tag = 0;

    TRecItem* AddItem(int recId);
    TRecItem* Items(int index) const { return Items_[static_cast<size_t>(index)].get(); }
    int Count() const { return static_cast<int>(Items_.size()); }
    int IndexOfRecID(int recId) const;
    // Replaces the items by copies of the source's and copies its modes, user and tag.
    void Assign(const TRecData& source);

    // Creates the action that the tag names; false (and no action) when its class is not
    // registered.
    bool CreateAction(int tag);
    TActItemType* Action() const { return Action_.get(); }
    // Runs the action on these records and frees it; false without an action.
    bool Execute();

  private:
    std::vector<std::unique_ptr<TRecItem>> Items_;
    std::unique_ptr<TActItemType> Action_;
};

// An action on the selected cases, created from its tag by class name.
class TActItemType {
  public:
    virtual ~TActItemType() = default;

    TRecData* RecData() const { return RecData_; }
    void SetRecData(TRecData* data) { RecData_ = data; }
    int ActionTag() const { return ActionTag_; }
    void SetActionTag(int tag) { ActionTag_ = tag; }

    virtual bool Execute() { return true; }
    // flags bit 1: exactly one case selected; bit 2: the cases stand in different activities.
    virtual bool CheckSelection(int flags);

  private:
    TRecData* RecData_ = nullptr;
    int ActionTag_ = -1;
};

// The class name an action tag stands for.
QString ActItemClassName(int tag);

// The class registry of actions; "TActItemType" is always there.
using TActItemFactory = std::function<std::unique_ptr<TActItemType>()>;
void RegisterActItemClass(const QString& className, TActItemFactory factory);
void UnregisterActItemClass(const QString& className);
bool IsActItemClassRegistered(const QString& className);

// Bit n (from 1) of a value, as 0 or 1.
int BitOf(int n, quint64 value);
