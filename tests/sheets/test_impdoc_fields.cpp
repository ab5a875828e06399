// Required-document fields on the sample businesses: the box "已提交土地权属证书" (102109) and
// the certificate number it carries (102108) of the mortgage application (1021), and the list
// of documents received (收件清单) of the registration application (1011).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <tuple>

#include "platform/widgets/db_controls.h"
#include "sheet_fixture.h"
#include "sheets/file_field.h"
#include "sheets/impdoc_fields.h"

namespace {

struct TDoc {
    int Num;
    int ID;
    QString Name, Description, Count, AppendDes;

    bool operator==(const TDoc&) const = default;
};

void PrintTo(const TDoc& d, std::ostream* os) {
    *os << d.Num << "/" << d.ID << "/" << d.Name.toStdString() << "/" << d.Description.toStdString()
        << "/" << d.Count.toStdString() << "/" << d.AppendDes.toStdString();
}

class ImpDocFields : public SheetFixture {
  protected:
    // The documents of a case in number order.
    QList<TDoc> Docs(int recID = 1) {
        const TRecordSet rs = Rec->Query(
            "select ImpDocNum, ImpDocID, ImpDocName, ImpDocDescription, ImpDocCount, AppendDes "
            "from toRecImpDoc where RecID = ? order by ImpDocNum",
            {recID});
        QList<TDoc> docs;
        for (int r = 0; r < rs.RowCount(); ++r)
            docs.append({rs.Value(r, 0).toInt(), rs.Value(r, 1).toInt(), rs.Value(r, 2).toString(),
                         rs.Value(r, 3).toString(), rs.Value(r, 4).toString(),
                         rs.Value(r, 5).toString()});
        return docs;
    }
    int Count(const QString& sql) { return Rec->Query(sql).Value(0, 0).toInt(); }
    QString Column(TInSheet* s, int id) { return s->FieldByID(id)->OwnColumn()->AsString(); }
    // A row of the list of documents received: name, copies, original or copy.
    void Receive(TSheetData* list, const QVariant& name, int copies, const QString& kind) {
        list->DataSet.Append();
        list->DataSet.FieldByName("CLMC")->SetValue(name);
        list->DataSet.FieldByName("FS")->SetValue(copies);
        list->DataSet.FieldByName("CLLX")->SetValue(kind);
        list->DataSet.Post();
    }
    void Resave(TInSheet* s) {
        s->SetModified(true);
        ASSERT_TRUE(s->Save().Ok());
    }
};

const QString kCertificate = QStringLiteral("国有土地使用证");

TEST_F(ImpDocFields, TickingTheBoxListsTheDocumentOnceAndClearingItTakesItOff) {
    // Another case's document: numbers go on from the highest of the whole table.
    Rec->Execute(
        "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName) "
        "values (2, 7, 10202, '抵押合同')");
    Load(102);
    TInSheet* s = Show(1021);
    EXPECT_EQ(Column(s, 102109), "0");
    EXPECT_EQ(s->FieldByID(102109)->GetText(), "0");
    s->FieldByID(102108)->WriteText("长国用（2019）第0012号");
    s->FieldByID(102109)->WriteText("1");
    EXPECT_EQ(s->FieldByID(102109)->GetText(), "1");
    ASSERT_TRUE(s->Save().Ok());
    const TDoc listed{8, 10201, kCertificate, "长国用（2019）第0012号", "", ""};
    EXPECT_EQ(Docs(), QList<TDoc>{listed});

    // Saved again: still one row, and the number it carries follows the sheet.
    Resave(s);
    EXPECT_EQ(Docs(), QList<TDoc>{listed});
    s->FieldByID(102108)->WriteText("长国用（2019）第0013号");
    ASSERT_TRUE(s->Save().Ok());
    ASSERT_EQ(Docs().size(), 1);
    EXPECT_EQ(Docs()[0].Description, "长国用（2019）第0013号");

    s->FieldByID(102109)->WriteText("0");
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_TRUE(Docs().isEmpty());
    EXPECT_EQ(Docs(2).size(), 1);
}

TEST_F(ImpDocFields, AnEmptyBoxStartsFromTheCasesListOfDocuments) {
    const struct {
        bool Listed;
        QVariant Stored;  // the box's column as saved; null for a new case
        QString Shown;
    } cases[] = {
        {false, QVariant(), "0"},
        {true, QVariant(), "1"},
        // A box saved empty of a tick stays so: the sheet, not the list, decides.
        {true, 0, "0"},
    };
    for (const auto& c : cases) {
        Rec->Execute("delete from toRecImpDoc");
        Rec->Execute("delete from toSheetDYSQS");
        if (c.Listed)
            Rec->Execute(
                "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName) "
                "values (1, 1, 10201, ?)",
                {kCertificate});
        if (!c.Stored.isNull())
            Rec->Execute("insert into toSheetDYSQS (RecID, YTJTDZ) values (1, ?)", {c.Stored});
        Load(102);
        EXPECT_EQ(Column(Show(1021), 102109), c.Shown) << c.Listed << c.Stored.toInt();
    }
}

TEST_F(ImpDocFields, TheListOfDocumentsReceivedAddsItsDocumentsAndRemovesTheOthersWithTheirPages) {
    QDir().mkpath(Temp.Path("case"));
    Temp.Write("case/R1_1_1_授权委托书.jpg", "page");
    Temp.Write("case/R1_1_2_授权委托书.jpg", "page");
    Temp.Write("case/R1_2_1_规划许可证.jpg", "page");
    Temp.Write("外面.jpg", "not ours");
    // Document 1 was added in the documents window before; document 2 is not listed.
    for (const auto& [num, id, name] : {std::tuple{1, 10106, "授权委托书"}, {2, 0, "规划许可证"}})
        Rec->Execute(
            "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName) "
            "values (1, ?, ?, ?)",
            {num, id, QString::fromUtf8(name)});
    const struct {
        int Num, Page;
        const char* Location;
    } pages[] = {{1, 1, "case\\R1_1_1_授权委托书.jpg"},
                 {1, 2, "case/R1_1_2_授权委托书.jpg"},
                 {2, 1, "case\\R1_2_1_规划许可证.jpg"},
                 {2, 2, "..\\外面.jpg"}};
    for (const auto& p : pages)
        Rec->Execute(
            "insert into toRecImpDocPage (RecID, ImpDocNum, ImpDocPage, ImpDocStorageLoc) "
            "values (1, ?, ?, ?)",
            {p.Num, p.Page, QString::fromUtf8(p.Location)});
    Load(101);
    TInSheet* s = Show(1011);
    TSheetData* list = DataOf("toSheetTDDJSQSD101111");
    Receive(list, "土地登记申请书", 1, "原件");
    Receive(list, "授权委托书", 2, "复印件");
    Receive(list, "宗地测绘报告", 1, "原件和复印件");
    ASSERT_TRUE(s->Save().Ok());
    const QList<TDoc> listed = {
        {1, 10106, "授权委托书", "", "2", "复印件"},
        {3, 10101, "土地登记申请书", "", "1", "原件"},
        // A name the business does not know is listed with no document type.
        {4, 0, "宗地测绘报告", "", "1", "原件和复印件"},
    };
    EXPECT_EQ(Docs(), listed);
    // The document no longer listed went with its pages and their files; nothing outside the
    // attachment folder was touched.
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage where ImpDocNum = 2"), 0);
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("case/R1_2_1_规划许可证.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("外面.jpg")));
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage where ImpDocNum = 1"), 2);

    // Saved again nothing doubles.
    Resave(s);
    EXPECT_EQ(Docs(), listed);

    // The second row taken off the list: its document and its pages go, with both files.
    ASSERT_TRUE(list->DataSet.Locate("CLMC", QString("授权委托书")));
    list->DataSet.Delete();
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_EQ(Docs(), (QList<TDoc>{listed[1], listed[2]}));
    EXPECT_EQ(Count("select count(*) from toRecImpDocPage where RecID = 1"), 0);
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("case/R1_1_1_授权委托书.jpg")));
    EXPECT_FALSE(QFileInfo::exists(Temp.Path("case/R1_1_2_授权委托书.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Temp.Path("外面.jpg")));
}

TEST_F(ImpDocFields, ARowWithoutANameListsNothingAndKeepsNothing) {
    Rec->Execute(
        "insert into toRecImpDoc (RecID, ImpDocNum, ImpDocID, ImpDocName) values "
        "(1, 1, 10108, '契税完税凭证')");
    Load(101);
    Show(1011);
    TSheetData* list = DataOf("toSheetTDDJSQSD101111");
    Receive(list, "土地登记申请书", 1, "原件");
    Receive(list, QVariant(), 1, "原件");
    // The save the documents window asks for checks no required input.
    Ctrl->SaveImpDocSheets();
    EXPECT_EQ(Docs(), (QList<TDoc>{{2, 10101, "土地登记申请书", "", "1", "原件"}}));
}

TEST_F(ImpDocFields, ARefusedSaveLeavesTheListOfDocumentsAsItWas) {
    // Refused by the required check: a name missing from the sheet, or a document named twice.
    for (const bool twice : {false, true}) {
        Load(101);
        TInSheet* s = Show(1011);
        TSheetData* list = DataOf("toSheetTDDJSQSD101111");
        Receive(list, "土地登记申请书", 1, "原件");
        Receive(list, "申请人身份证明", 1, "复印件");
        if (twice)
            Receive(list, "申请人身份证明", 1, "复印件");
        Prompts->Records.clear();
        EXPECT_FALSE(s->CheckAndSave());
        ASSERT_EQ(Prompts->Records.size(), 1);
        EXPECT_EQ(Prompts->Records[0].Text.contains("表单[土地登记申请书]填写的要件名称有重复！"),
                  twice);
        EXPECT_TRUE(Docs().isEmpty());
    }
}

TEST_F(ImpDocFields, ASaveOfAllSheetsThatFailsLaterLeavesTheListOfDocumentsAsItWas) {
    Load(102);
    // Only the save of all sheets writes here.
    Ctrl->WriteOnSwitch = false;
    TInSheet* application = Show(1021);
    application->FieldByID(102109)->WriteText("1");
    // The contract sheet, saved after the application, cannot store its file.
    TInSheet* contract = Show(1024);
    auto* text = dynamic_cast<TFileField*>(contract->FieldByID(102411));
    ASSERT_TRUE(text);
    Temp.Write("合同.doc", "doc");
    ASSERT_TRUE(text->AddFile(Temp.Path("合同.doc")));
    ASSERT_TRUE(QFile::remove(text->WorkingPath("F1_102411_合同.doc")));
    EXPECT_FALSE(Ctrl->SaveAll(false));
    EXPECT_TRUE(Docs().isEmpty());
    EXPECT_EQ(Count("select count(*) from toSheetDYSQS where YTJTDZ = 1"), 0);

    ASSERT_TRUE(text->AddFile(Temp.Path("合同.doc")));
    EXPECT_TRUE(Ctrl->SaveAll(false));
    ASSERT_EQ(Docs().size(), 1);
    EXPECT_EQ(Docs()[0].ID, 10201);
}

TEST_F(ImpDocFields, DocumentBoxesInAGroupBoxAreTickedEachOnItsOwn) {
    Load(101);
    TInSheet* s = Show(1011);
    QWidget* window = TSheetBinder::ContainerOf(*s);
    auto* group = new QGroupBox(window);
    const auto box = [&](int id) {
        return dynamic_cast<TDBCheckBox*>(TSheetBinder::ControlOf(*s->FieldByID(id)));
    };
    for (int id : {101116, 101117})
        box(id)->setParent(group);
    window->show();
    QApplication::setActiveWindow(window);
    s->SetModified(false);
    for (int id : {101116, 101117}) {
        box(id)->setFocus();
        // Entering a box marks the sheet modified, as the check boxes of the system do.
        EXPECT_TRUE(s->Modified) << id;
        box(id)->click();
    }
    EXPECT_TRUE(box(101116)->isChecked());
    EXPECT_EQ(Column(s, 101116), "1");
    EXPECT_EQ(Column(s, 101117), "1");
}

}  // namespace
