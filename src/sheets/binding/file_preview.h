#pragma once

#include <QFrame>
#include <QImage>
#include <QString>
#include <functional>

// The control of a file field: a picture shows itself, the first page of a PDF its page, any
// other file the icon of its type with its name. A double-click opens the file in the program
// the user's desktop associates with it.
class TFilePreview : public QFrame {
    Q_OBJECT
  public:
    enum class TShown { Nothing, Picture, PdfPage, Icon };

    explicit TFilePreview(QWidget* parent = nullptr);

    // Shows a file; an empty path shows nothing. False (and nothing shown) when the file is
    // missing, or is a picture or PDF that cannot be read.
    bool ShowFile(const QString& path);
    const QString& FilePath() const { return Path_; }
    TShown Shown() const { return Shown_; }
    // Opens the file shown in its associated program; false when none is shown or it failed.
    bool OpenFile();

    // What opens a file (tests put their own); the default asks the desktop, never a shell.
    // Returns the one it replaces.
    using TOpener = std::function<bool(const QString& path)>;
    static TOpener SetOpener(TOpener opener);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QString Path_;
    TShown Shown_ = TShown::Nothing;
    QImage Picture_;
    QString Caption_;
};

// Makes the file preview the control of the designs' OLE containers.
void RegisterFilePreview();
