/*
 * Checks the data-aware navigator and text buttons and the MDI wallpaper through their setters and
 * ordinary Qt widget state. NavBtnTest gives each test an empty in-memory client data set with one
 * Name text column, connected to a data source. Button wires every new button to that source.
 * TScopedPrompts records each confirmation and answers it from a list, so the delete tests never
 * wait on a dialog. The wallpaper tests paint into QImages and read single pixels instead of
 * looking at a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>

#include "controls/mdi_wallpaper.h"
#include "controls/qx_db_buttons.h"
#include "platform/db/client_data_set.h"
#include "platform/ui/prompts.h"
#include "test_support.h"

namespace {

class NavBtnTest : public ::testing::Test {
  protected:
    // The data set starts with no records, which the enabling test relies on for its first checks.
    void SetUp() override {
        Ds.CreateDataSet({{"Name", {adVarWChar, 20, 0, 0}}});
        Source.SetDataSet(&Ds);
    }
    void Add(const QString& name) {
        Ds.Append();
        Ds.FieldByName("Name")->SetValue(name);
        Ds.Post();
    }
    // Each button is parented to Host and is deleted with it, so the tests never delete buttons
    // themselves.
    TqxDBNavBtn* Button(TqxNavBtnStyle style) {
        auto* b = new TqxDBNavBtn(&Host);
        b->SetStyle(style);
        b->SetDataSource(&Source);
        return b;
    }
    QWidget Host;
    TClientDataSet Ds;
    TDataSource Source;
};

TEST_F(NavBtnTest, EnablingFollowsTheDataSet) {
    auto* first = Button(TqxNavBtnStyle::qxbsFirst);
    auto* prior = Button(TqxNavBtnStyle::qxbsPrior);
    auto* next = Button(TqxNavBtnStyle::qxbsNext);
    auto* del = Button(TqxNavBtnStyle::qxbsDelete);
    auto* clear = Button(TqxNavBtnStyle::qxbsClear);
    auto* query = Button(TqxNavBtnStyle::qxbsQuery);
    auto* append = Button(TqxNavBtnStyle::qxbsAppend);
    auto* edit = Button(TqxNavBtnStyle::qxbsEdit);
    // Empty: nothing to delete, clear, search or move back to.
    for (auto* b : {first, prior, del, clear, query})
        EXPECT_FALSE(b->isEnabled()) << "style " << static_cast<int>(b->qxBtnStyle);
    EXPECT_TRUE(append->isEnabled());
    // After two appends the cursor sits on the last record (RecNo 2), so Next is off and First is
    // on.
    Add("甲");
    Add("乙");
    EXPECT_TRUE(first->isEnabled());  // on record 2
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(del->isEnabled());
    EXPECT_TRUE(query->isEnabled());
    first->click();
    EXPECT_EQ(Ds.RecNo(), 1);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    // Editing puts the data set into edit state, and the edit button stays disabled until Cancel
    // returns it to browsing.
    edit->click();
    EXPECT_EQ(Ds.State(), TDataSetState::Edit);
    EXPECT_FALSE(edit->isEnabled());
    Ds.Cancel();
    // Read-only disables the button even though the data set would allow a delete.
    del->SetReadOnly(true);
    EXPECT_FALSE(del->isEnabled());
    // A data source that goes away leaves the button disabled, not dangling.
    auto* source = new TDataSource(&Ds);
    auto* late = Button(TqxNavBtnStyle::qxbsNext);
    late->SetDataSource(source);
    // The button has to learn that its source is gone and drop it, because isEnabled is read
    // afterwards with no source.
    delete source;
    EXPECT_FALSE(late->isEnabled());
}

TEST_F(NavBtnTest, DeleteAndClearAskFirstUnlessTold) {
    TScopedPrompts prompts;
    Add("甲");
    Add("乙");
    Add("丙");
    auto* del = Button(TqxNavBtnStyle::qxbsDelete);
    // Answers are used in order. Once the list is used up the prompt answers OK, which is why the
    // second click deletes.
    prompts->Answers = {"cancel"};
    del->click();
    EXPECT_EQ(Ds.RecordCount(), 3);
    EXPECT_EQ(prompts->Texts(), QStringList({"删除记录吗?"}));
    del->click();  // answered OK
    EXPECT_EQ(Ds.RecordCount(), 2);
    auto* clear = Button(TqxNavBtnStyle::qxbsClear);
    // With ConfirmDelete off no prompt appears, so Records holds only the two delete prompts.
    clear->ConfirmDelete = false;
    clear->click();
    EXPECT_TRUE(Ds.IsEmpty());
    EXPECT_EQ(prompts->Records.size(), 2);
}

TEST(TextBtn, CoreBizInfoKeepsAppInfoInStep) {
    TqxDBTextBtn b;
    // AppInfo is a semicolon list of key=value pairs. SetEditCoreBizInfo rewrites CoreBizID where
    // it stands (7 becomes 12), drops it for an empty id, and appends it at the end when it is
    // missing.
    b.AppInfo = "ImpDocID=3;CoreBizID=7;Name=x";
    b.SetEditCoreBizInfo({"12", "土地登记"});
    EXPECT_EQ(b.AppInfo, "ImpDocID=3;CoreBizID=12;Name=x");
    EXPECT_EQ(b.EditCoreBizInfo().CoreBizName, "土地登记");
    b.SetEditCoreBizInfo({"", ""});
    EXPECT_EQ(b.AppInfo, "ImpDocID=3;Name=x");
    b.SetEditCoreBizInfo({"5", ""});
    EXPECT_EQ(b.AppInfo, "ImpDocID=3;Name=x;CoreBizID=5");
}

TEST(Wallpaper, CreationRules) {
    QWidget plain;
    // A widget that is not a main window is refused, and so is a main window whose central widget
    // is not a QMdiArea.
    EXPECT_THROW(TMDIWallPaper{&plain}, EMDIWallpaper);
    QMainWindow noMdi;
    try {
        TMDIWallPaper w(&noMdi);
        FAIL();
    } catch (const EMDIWallpaper& e) {
        EXPECT_STREQ(e.what(), "This is no MDI frame window!");
    }
    QMainWindow frame;
    frame.setCentralWidget(new QMdiArea);
    // While this first wallpaper lives on the frame, a second one on the same frame throws.
    new TMDIWallPaper(&frame);
    try {
        TMDIWallPaper second(&frame);
        FAIL();
    } catch (const EMDIWallpaper& e) {
        EXPECT_STREQ(e.what(), "Only one instance of TMDIWallpaper allowed");
    }
}

// The area goes first when the frame is closed (it is the older child): the wallpaper must
// not treat the area as one while it is being destroyed. The sanitizer run
// (scripts/sanitize.sh) catches the cast of the half-destroyed area.
TEST(Wallpaper, OutlivesItsArea) {
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.resize(200, 150);
    frame.show();
    auto* wp = new TMDIWallPaper(&frame);
    QPixmap pic(10, 10);
    pic.fill(Qt::red);
    wp->SetPicture(pic);
    // Setting a picture while the frame has an area also gives the area a texture brush made from
    // that picture.
    EXPECT_EQ(area->background().style(), Qt::TexturePattern);
    delete area;
    // Without its area the wallpaper still keeps and paints its picture.
    wp->SetMode(TWallpaperMode::wpStretch);
    wp->SetPicture(pic);
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter p(&img);
    // Stretch scales the 10×10 picture over the whole 20×20 rect, so the far corner (19,19) turns
    // red.
    wp->Paint(p, img.rect());
    EXPECT_EQ(QColor(img.pixel(19, 19)), QColor(Qt::red));
}

TEST(Wallpaper, ModesPaint) {
    QMainWindow frame;
    frame.setCentralWidget(new QMdiArea);
    TMDIWallPaper wp(&frame);
    QPixmap pic(10, 10);
    pic.fill(Qt::red);
    wp.SetPicture(pic);
    auto paint = [&](TWallpaperMode mode) {
        wp.SetMode(mode);
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QPainter p(&img);
        wp.Paint(p, img.rect());
        return img;
    };
    // Tile repeats the picture across the 40×30 image, so (35,25) falls in the fourth column and
    // third row of tiles.
    QImage tile = paint(TWallpaperMode::wpTile);
    EXPECT_EQ(QColor(tile.pixel(35, 25)), QColor(Qt::red));
    QImage topLeft = paint(TWallpaperMode::wpTopLeft);
    EXPECT_EQ(QColor(topLeft.pixel(5, 5)), QColor(Qt::red));
    EXPECT_NE(QColor(topLeft.pixel(35, 25)), QColor(Qt::red));
    // Centre draws the picture at (15,10) to (24,19) in a 40×30 image, so (20,15) is red and (1,1)
    // is not.
    QImage center = paint(TWallpaperMode::wpCenter);
    EXPECT_EQ(QColor(center.pixel(20, 15)), QColor(Qt::red));
    EXPECT_NE(QColor(center.pixel(1, 1)), QColor(Qt::red));
    QImage stretch = paint(TWallpaperMode::wpStretch);
    EXPECT_EQ(QColor(stretch.pixel(39, 29)), QColor(Qt::red));
    // An empty picture leaves the background as it was.
    wp.SetPicture(QPixmap());
    QImage none(10, 10, QImage::Format_RGB32);
    none.fill(Qt::blue);
    QPainter p(&none);
    wp.Paint(p, none.rect());
    EXPECT_EQ(QColor(none.pixel(5, 5)), QColor(Qt::blue));
    // A picture for a screen of two pixels per point is centred by its size there.
    QPixmap fine(20, 20);
    fine.fill(Qt::red);
    fine.setDevicePixelRatio(2);
    // At a ratio of 2 the 20-pixel picture measures 10×10, so it is drawn at (15,10) to (24,19).
    // Centring it by its 20 pixels would start it at (10,5) and cover (12,15).
    wp.SetPicture(fine);
    const QImage centred = paint(TWallpaperMode::wpCenter);
    EXPECT_EQ(QColor(centred.pixel(16, 11)), QColor(Qt::red));
    EXPECT_NE(QColor(centred.pixel(12, 15)), QColor(Qt::red));
}

}  // namespace
