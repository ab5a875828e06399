#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class TQXGISControl;

// The window of a parcel drawing: the map of the boundary points on the right and, when the
// sheet's file field holds a drawing, that file on the left, opened in the desktop's program
// (no DWG viewer runs inside this program).
class TPreviewLandForm : public QWidget {
    Q_OBJECT
  public:
    explicit TPreviewLandForm(QWidget* parent = nullptr);

    TQXGISControl* Map() const { return Map_; }
    // The drawing file of the parcel (a full path); the left half shows when it exists.
    void SetDrawingFile(const QString& path);
    const QString& DrawingFile() const { return DrawingFile_; }
    bool DrawingShown() const;
    QAction* Action(const QString& text) const;

    // Writes the map as SVG or PNG, by the file's suffix; false with the reason when it
    // cannot. ExportDrawing asks for the file.
    bool ExportTo(const QString& path, QString& error) const;
    void ExportDrawing();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void OpenDrawing();

    TQXGISControl* Map_ = nullptr;
    QSplitter* Splitter_ = nullptr;
    QWidget* DrawingPane_ = nullptr;
    QLabel* DrawingName_ = nullptr;
    QString DrawingFile_;
};
