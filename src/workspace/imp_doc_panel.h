#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDatabase;
class TFileIconCache;
class TImpDocCase;
class TPageViewer;

// The input window's read-only view of the case's required documents: the document tree
// below the sheet tree, and a preview of the chosen document's pages in place of the sheet.
// Documents and pages are changed in the documents window only.
class TImpDocPanel : public QObject {
    Q_OBJECT
  public:
    // The tree part goes into `treeParent`, the preview into `previewParent`.
    TImpDocPanel(QWidget* treeParent, QWidget* previewParent);
    ~TImpDocPanel() override;

    QWidget* TreePart() const { return TreePart_; }
    QWidget* PreviewPart() const { return PreviewPart_; }
    QTreeWidget* Tree() const { return Tree_; }
    QListWidget* PageList() const { return PageList_; }
    TPageViewer* Viewer() const { return Viewer_; }
    QPushButton* RefreshButton() const { return Refresh_; }
    TImpDocCase* Docs() const { return Docs_.get(); }

    // Reads the documents of the case; the panel stays empty when the report file has no
    // folder or its attachment folder cannot be made.
    void Prepare(TDatabase& recConn, TDatabase& mainConn, int recID, int bizID, int userID,
                 const QString& reportFile);
    // The report file was named and opened again (the connection given), or closed (null):
    // the documents are read from there on, or not at all.
    void FollowRecConn(TDatabase* recConn);
    // "刷新": reads the documents again and shows the first one.
    void Refresh();
    // Reads the documents again after another window changed them; the preview is shown
    // again only when it was showing.
    void Relist();
    // Lists the pages of a document node and shows its first page.
    void ShowDocument(QTreeWidgetItem* node);
    // Shows page n (1-based) of the document shown.
    void ShowPage(int n);
    void OpenShownPage();

  signals:
    // A document was chosen: the window shows the preview in place of the sheet.
    void PreviewWanted();

  private:
    void ListDocuments();
    int ShownDocNum_ = 0;
    std::unique_ptr<TImpDocCase> Docs_;
    std::unique_ptr<TFileIconCache> Icons_;
    QWidget* TreePart_;
    QWidget* PreviewPart_;
    QPushButton* Refresh_;
    QTreeWidget* Tree_;
    QLabel* Caption_;
    QListWidget* PageList_;
    TPageViewer* Viewer_;
};
