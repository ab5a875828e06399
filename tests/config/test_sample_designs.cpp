// Every sheet design of the shipped configuration reads without error and builds into
// widgets of known classes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QWidget>

#include "controls/qx_db_buttons.h"
#include "data/config_builder.h"
#include "platform/db/database.h"
#include "platform/widgets/widget_builder.h"
#include "test_support.h"

namespace {

TEST(SampleDesigns, EveryDesignReadsAndBuilds) {
    TTempFolder t;
    BuildConfigDatabase(SourceDir() + "/config", t.Path("Filora.MDB"));
    auto db = TDatabase::Open(t.Path("Filora.MDB"));
    RegisterQxControls();
    const TRecordSet rs =
        db->Query("select InSheetID, Content, Script from tcInSheetDesign order by InSheetID");
    ASSERT_GT(rs.RowCount(), 10);
    int built = 0;
    for (int r = 0; r < rs.RowCount(); ++r) {
        const int id = rs.Value(r, "InSheetID").toInt();
        for (const char* column : {"Content", "Script"}) {
            const QByteArray stream = rs.Value(r, column).toByteArray();
            if (stream.isEmpty())
                continue;
            const TFormReadResult read = ReadFormStream(stream);
            ASSERT_TRUE(read.Ok()) << id << " " << column << ": " << read.Error.toStdString()
                                   << " at " << read.ErrorOffset;
            ASSERT_FALSE(read.Roots.isEmpty()) << id;
            QWidget host;
            TWidgetBuilder builder;
            for (const TComponentNode& root : read.Roots) {
                builder.Build(root, &host);
            }
            // No control of a design may be of a class the builder does not know.
            for (QWidget* w : host.findChildren<QWidget*>()) {
                const QString cls = WidgetClass(w);
                if (!cls.isEmpty())
                    EXPECT_TRUE(TWidgetBuilder::IsRegistered(cls))
                        << id << ": " << cls.toStdString();
            }
            ++built;
        }
    }
    EXPECT_GT(built, 15);
}

// Builds a sheet design as the input window lays it out: an old design's components name
// their parents in Hint, a new design's scroll box holds them.
void BuildSheet(const TFormReadResult& read, TWidgetBuilder& builder, QWidget* host) {
    for (const TComponentNode& root : read.Roots) {
        if (root.ClassName == "TScrollBox") {
            for (const TComponentNode& c : root.Children)
                builder.Build(c, host);
            continue;
        }
        QWidget* parent = builder.Named().value(root.Text("Hint"), host);
        builder.Build(root, TWidgetBuilder::ChildHost(parent));
    }
}

TEST(SampleDesigns, NoCaptionRunsUnderTheControlBesideIt) {
    TTempFolder t;
    BuildConfigDatabase(SourceDir() + "/config", t.Path("Filora.MDB"));
    auto db = TDatabase::Open(t.Path("Filora.MDB"));
    RegisterQxControls();
    const TRecordSet rs = db->Query("select InSheetID, Content from tcInSheetDesign");
    for (int r = 0; r < rs.RowCount(); ++r) {
        const int id = rs.Value(r, "InSheetID").toInt();
        QWidget host;
        TWidgetBuilder builder;
        BuildSheet(ReadFormStream(rs.Value(r, "Content").toByteArray()), builder, &host);
        for (QLabel* label : host.findChildren<QLabel*>()) {
            if (WidgetClass(label) != "TLabel")
                continue;
            // Where the caption is drawn: a label may be wider than its text.
            QRect text(label->pos(), QSize(label->sizeHint().width(), label->height()));
            if (label->alignment() & Qt::AlignRight)
                text.moveRight(label->geometry().right());
            // The controls that show fields carry their field numbers.
            for (QWidget* other :
                 label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (WidgetTag(other) > 1 && other->geometry().intersects(text))
                    ADD_FAILURE() << id << ": “" << label->text().toStdString() << "” ends at "
                                  << text.right() << ", " << other->objectName().toStdString()
                                  << " starts at " << other->x();
            }
        }
    }
}

}  // namespace
