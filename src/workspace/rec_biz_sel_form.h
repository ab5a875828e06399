#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "platform/db/record_set.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// A business offered for a new report file: its name and BizID.
struct TBizListItem {
    QString Name;
    int ID = 0;
};

// An external report program of another authority (OutReportProgram.Ini): its name, its
// executable and its id, the position of its section counted from 0 plus 100000001.
struct TOutReportProgram {
    QString Name;
    QString ExeFileName;
    int ID = 0;
};

// The first id of the external programs, and the smallest id the caller treats as one.
inline constexpr int kOutProgramBaseID = 100000001;
inline constexpr int kOutProgramThreshold = 10000001;

// The business selection dialog: the businesses as a check list, or, when the configuration
// defines business groups, as a tree of groups with the external programs under a node of
// their own; beside it the required documents of the business being chosen. Exactly one
// entry can be chosen.
class TRecBizSelForm : public QDialog {
    Q_OBJECT
  public:
    enum TNodeKind { nkGroup = 0, nkBiz = 1, nkProgram = 2 };
    static constexpr int kIdRole = Qt::UserRole;
    static constexpr int kKindRole = Qt::UserRole + 1;

    explicit TRecBizSelForm(QWidget* parent = nullptr);

    // Loads the businesses and builds the list or the tree from the business groups.
    void Prepare(const QList<TBizListItem>& bizs, const QString& titleWord,
                 const QList<TOutReportProgram>& programs);
    // Builds the view from the two record sets of the group query (also for tests).
    void BuildView(const TRecordSet& groups, const TRecordSet& groupBizs,
                   const QList<TOutReportProgram>& programs);

    int ChosenID() const { return ChosenID_; }
    QString ChosenName() const { return ChosenName_; }
    int SelCount() const { return SelCount_; }
    bool TreeMode() const { return TreeMode_; }
    bool ImpDocPanelOpen() const { return PanelOpen_; }

    QListWidget* BizList() const { return BizList_; }
    QTreeWidget* GroupBizTree() const { return GroupBizTree_; }
    QPushButton* ImpDocBtn() const { return ImpDocBtn_; }
    QTextEdit* ImpDocList() const { return ImpDocList_; }
    QLabel* TitleLabel() const { return TitleLabel_; }
    QPushButton* OkBtn() const { return OkBtn_; }
    QPushButton* CancelBtn() const { return CancelBtn_; }

    // The two record sets of the group query for the businesses (ids joined by ","); a
    // query that fails leaves its set empty.
    static void QueryGroups(const QList<int>& bizIds, TRecordSet& groups, TRecordSet& groupBizs);
    // The required documents of a business, by the document group its alias names.
    static TRecordSet QueryImpDocs(int bizId, const QString& bizName);

  private:
    void SetPanelOpen(bool open);
    void ListImpDocs(QTreeWidgetItem* node);
    void BizListItemChanged(QListWidgetItem* item);
    void TreeItemChanged(QTreeWidgetItem* item, int column);
    void TreeItemActivated(QTreeWidgetItem* item);
    void OkClicked();
    QTreeWidgetItem* FirstTickedNode() const;
    QList<QTreeWidgetItem*> AllNodes() const;

    QLabel* TitleLabel_ = nullptr;
    QLabel* ImpDocLabel_ = nullptr;
    QListWidget* BizList_ = nullptr;
    QTreeWidget* GroupBizTree_ = nullptr;
    QTextEdit* ImpDocList_ = nullptr;
    QPushButton* ImpDocBtn_ = nullptr;
    QPushButton* OkBtn_ = nullptr;
    QPushButton* CancelBtn_ = nullptr;

    QString TitleWord_;
    int ChosenID_ = -1;
    QString ChosenName_;
    int SelCount_ = 0;
    bool TreeMode_ = false;
    bool PanelOpen_ = false;
    bool Updating_ = false;
};

// Lets the user choose a business: 0 with the chosen id and name when an entry was chosen
// and confirmed, -1 otherwise (an empty list says "没有" + the title word).
int SelectBusiness(const QList<TBizListItem>& bizs, const QString& titleWord,
                   const QList<TOutReportProgram>& programs, int& chosenId, QString& chosenName,
                   QWidget* parent = nullptr);
