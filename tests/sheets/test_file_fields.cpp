// File fields (kind 118) on the sample businesses: the picture of a parcel on the second
// record of the boundary-point sheet (1013, one row a parcel) and the contract text of the
// mortgage contract sheet (1024, one record a case).
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include "platform/settings/registry.h"
#include "sheet_fixture.h"
#include "sheets/binding/file_preview.h"
#include "sheets/file_field.h"

namespace {

class FileFields : public SheetFixture {
  protected:
    void SetUp() override {
        // The machine's registry of the test: no shared storage folder unless a test sets one.
        qputenv("FILORA_REGISTRY_DIR", Temp.Path("registry").toUtf8());
        SheetFixture::SetUp();
    }
    void TearDown() override {
        SheetFixture::TearDown();
        qunsetenv("FILORA_REGISTRY_DIR");
    }

    // A small picture in the given format under a name of the test's folder.
    QString Picture(const QString& name, const char* format = "JPG") {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = Temp.Path(name);
        EXPECT_TRUE(image.save(path, format)) << path.toStdString();
        return path;
    }
    QString File(const QString& name, const QByteArray& content) {
        Temp.Write(name, content);
        return Temp.Path(name);
    }
    // The storage folder of the case: beside case.mdb, named after it.
    QString Stored(const QString& name) const { return Temp.Path("case/" + name); }
    void PutStored(const QString& name, const QByteArray& content = "stored") {
        QDir().mkpath(Temp.Path("case"));
        Temp.Write("case/" + name, content);
    }
    TFileField* FileField(TInSheet* sheet, int id) {
        auto* f = dynamic_cast<TFileField*>(sheet->FieldByID(id));
        EXPECT_TRUE(f) << id;
        return f;
    }
    TFilePreview* Preview(TFileField* f) {
        return qobject_cast<TFilePreview*>(TSheetBinder::ControlOf(*f));
    }
    QVariant InFile(const QString& sql) { return Rec->Query(sql).Value(0, 0); }
    QString Column(TFileField* f) { return f->OwnColumn()->AsString(); }

    // The parcel sheet of business 101 on the second of two parcels; the first has a picture.
    TInSheet* SecondParcel() {
        Rec->Execute("insert into toSheetJZD (RecID, DetailNum1, ZDT) values (1, 1, ?)",
                     {QString("F1_101320_1_甲.jpg")});
        Rec->Execute("insert into toSheetJZD (RecID, DetailNum1) values (1, 2)");
        QDir().mkpath(Temp.Path("case"));
        QFile::copy(Picture("甲.jpg"), Stored("F1_101320_1_甲.jpg"));
        Load(101);
        TInSheet* s = Show(1013);
        EXPECT_TRUE(s->MainData()->DataSet.Locate("DetailNum1", 2));
        return s;
    }
    TInSheet* Contract(int recID = 1) {
        Load(102, recID);
        return Show(1024);
    }
};

TEST_F(FileFields, APictureOnTheSecondParcelIsStoredUnderItsRowAndReplacedAtTheNextSave) {
    TInSheet* s = SecondParcel();
    TFileField* f = FileField(s, 101320);
    ASSERT_TRUE(f->AddFile(Picture("宗地图.JPG")));
    const QString first = "F1_101320_2_宗地图.JPG";
    EXPECT_EQ(Column(f), first);
    EXPECT_TRUE(QFileInfo::exists(f->WorkingPath(first)));
    EXPECT_EQ(Preview(f)->Shown(), TFilePreview::TShown::Picture);
    EXPECT_EQ(Preview(f)->FilePath(), f->WorkingPath(first));
    // Nothing reaches the storage folder before the save.
    EXPECT_FALSE(QFileInfo::exists(Stored(first)));
    EXPECT_TRUE(s->Modified);
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_TRUE(QFileInfo::exists(Stored(first)));
    EXPECT_EQ(InFile("select ZDT from toSheetJZD where DetailNum1 = 2").toString(), first);

    ASSERT_EQ(s->MainData()->CurDetailNum, 2);
    ASSERT_TRUE(f->AddFile(Picture("宗地图（修改）.jpg")));
    const QString second = "F1_101320_2_宗地图（修改）.jpg";
    EXPECT_TRUE(QFileInfo::exists(Stored(first))) << "deleted before the save";
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_FALSE(QFileInfo::exists(Stored(first)));
    EXPECT_TRUE(QFileInfo::exists(Stored(second)));
    EXPECT_EQ(InFile("select ZDT from toSheetJZD where DetailNum1 = 2").toString(), second);
    // The first parcel keeps its picture.
    EXPECT_TRUE(QFileInfo::exists(Stored("F1_101320_1_甲.jpg")));
    EXPECT_EQ(InFile("select ZDT from toSheetJZD where DetailNum1 = 1").toString(),
              "F1_101320_1_甲.jpg");
    EXPECT_TRUE(Prompts->Records.isEmpty()) << Prompts->Texts().join("|").toStdString();
}

TEST_F(FileFields, EachRowKeepsAPairOfItsStoredAndCurrentFile) {
    Rec->Execute("insert into toSheetJZD (RecID, DetailNum1) values (1, 3)");
    TInSheet* s = SecondParcel();
    TFileField* f = FileField(s, 101320);
    TClientDataSet& ds = s->MainData()->DataSet;
    const QString a = "F1_101320_1_甲.jpg";
    // Entering a row with a file brings its stored file to work on.
    ASSERT_TRUE(ds.Locate("DetailNum1", 1));
    EXPECT_TRUE(QFileInfo::exists(f->WorkingPath(a)));
    EXPECT_EQ(Preview(f)->Shown(), TFilePreview::TShown::Picture);
    ASSERT_EQ(f->FileMap.size(), 1);
    EXPECT_EQ(f->FileMap[0].Stored, a);
    EXPECT_EQ(f->FileMap[0].Current, a);

    // A row without a file gets a pair that stands for no stored file.
    ASSERT_TRUE(ds.Locate("DetailNum1", 2));
    ASSERT_TRUE(f->AddFile(Picture("乙.jpg")));
    ASSERT_EQ(f->FileMap.size(), 2);
    EXPECT_EQ(f->FileMap[1].Stored, "A@#$%1");
    EXPECT_EQ(f->FileMap[1].Current, "F1_101320_2_乙.jpg");
    // A row with a file: its pair takes the new name.
    ASSERT_TRUE(ds.Locate("DetailNum1", 1));
    ASSERT_TRUE(f->AddFile(Picture("甲二.jpg")));
    EXPECT_EQ(f->FileMap[0].Stored, a);
    EXPECT_EQ(f->FileMap[0].Current, "F1_101320_1_甲二.jpg");
    // The third row, entered, has nothing to fetch.
    ASSERT_TRUE(ds.Locate("DetailNum1", 3));
    EXPECT_EQ(Preview(f)->Shown(), TFilePreview::TShown::Nothing);

    ASSERT_TRUE(s->Save().Ok());
    EXPECT_FALSE(QFileInfo::exists(Stored(a)));
    EXPECT_TRUE(QFileInfo::exists(Stored("F1_101320_1_甲二.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Stored("F1_101320_2_乙.jpg")));
    for (const TFileField::TFilePair& p : f->FileMap)
        EXPECT_EQ(p.Stored, p.Current);

    // Clearing the second row's file deletes its stored file at the next save, and the other
    // row's file stays.
    ASSERT_TRUE(ds.Locate("DetailNum1", 2));
    f->ClearFile();
    EXPECT_TRUE(f->OwnColumn()->IsNull());
    EXPECT_TRUE(QFileInfo::exists(Stored("F1_101320_2_乙.jpg")));
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_FALSE(QFileInfo::exists(Stored("F1_101320_2_乙.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Stored("F1_101320_1_甲二.jpg")));
    EXPECT_TRUE(InFile("select ZDT from toSheetJZD where DetailNum1 = 2").isNull());
}

TEST_F(FileFields, ADocumentShowsItsTypeOpensOnDoubleClickAndGoesWhenCleared) {
    // The second case of the report file: its number is in the name.
    TInSheet* s = Contract(2);
    TFileField* f = FileField(s, 102411);
    ASSERT_TRUE(f->AddFile(File("抵押合同.docx", "PK\x03\x04 a word document")));
    const QString name = "F2_102411_抵押合同.docx";
    EXPECT_EQ(Column(f), name);
    EXPECT_TRUE(f->NewFile);
    TFilePreview* preview = Preview(f);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Shown(), TFilePreview::TShown::Icon);
    QStringList opened;
    const auto previous = TFilePreview::SetOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    QTest::mouseDClick(preview, Qt::LeftButton);
    TFilePreview::SetOpener(previous);
    EXPECT_EQ(opened, QStringList{f->WorkingPath(name)});

    ASSERT_TRUE(s->Save().Ok());
    EXPECT_TRUE(QFileInfo::exists(Stored(name)));
    EXPECT_EQ(InFile("select HTWB from toSheetDYHT where RecID = 2").toString(), name);
    EXPECT_FALSE(f->NewFile);
    EXPECT_EQ(f->StoredName, name);

    f->ClearFile();
    EXPECT_TRUE(f->OwnColumn()->IsNull());
    EXPECT_EQ(preview->Shown(), TFilePreview::TShown::Nothing);
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_FALSE(QFileInfo::exists(Stored(name)));
    EXPECT_TRUE(InFile("select HTWB from toSheetDYHT where RecID = 2").isNull());
    // The working copies go with the controller that made them.
    const QString working = Ctrl->WorkingFolder();
    EXPECT_TRUE(QFileInfo::exists(working));
    Ctrl.reset();
    EXPECT_FALSE(QFileInfo::exists(working));
}

TEST_F(FileFields, OnlyWordDocumentsAndPicturesThatAreNotEmptyAreTaken) {
    TInSheet* s = Contract();
    TFileField* f = FileField(s, 102411);
    const QString wrongType = "只能添加Word文档和指定格式的图片文件";
    const QString empty = "所添加的文件大小为零，添加文件失败。";
    const struct {
        QString Path;
        QString Name;  // in the column when taken
        QString Error;
    } cases[] = {
        {File("说明.txt", "text"), "", wrongType},
        {Picture("图.png", "PNG"), "", wrongType},
        {File("无扩展名", "x"), "", wrongType},
        {File("合同.doc.bak", "x"), "", wrongType},
        {File("空.doc", ""), "", empty},
        {File("空.JPG", ""), "", empty},
        {File("旧版.DOC", "doc"), "F1_102411_旧版.DOC", ""},
        {Picture("大写.JPEG"), "F1_102411_大写.JPEG", ""},
        {Picture("位图.bmp", "BMP"), "F1_102411_位图.bmp", ""},
        // What Windows forbids in a name becomes "_", so that the package opens there too.
        {File("合同:第1版?\"甲\"<乙>|丙\\丁*.docx", "docx"),
         "F1_102411_合同_第1版__甲__乙__丙_丁_.docx", ""},
    };
    for (const auto& c : cases) {
        Prompts->Records.clear();
        const QString before = Column(f);
        EXPECT_EQ(f->AddFile(c.Path), c.Error.isEmpty()) << c.Path.toStdString();
        EXPECT_EQ(Column(f), c.Error.isEmpty() ? c.Name : before) << c.Path.toStdString();
        if (c.Error.isEmpty()) {
            EXPECT_TRUE(Prompts->Records.isEmpty()) << c.Path.toStdString();
        } else {
            ASSERT_EQ(Prompts->Records.size(), 1) << c.Path.toStdString();
            EXPECT_EQ(Prompts->Records[0].Kind, "error");
            EXPECT_EQ(Prompts->Records[0].Text, c.Error);
        }
    }
    // A read-only field takes no file.
    f->SetReadOnly(true);
    EXPECT_FALSE(f->AddFile(Picture("只读.jpg")));
    EXPECT_EQ(Column(f), "F1_102411_合同_第1版__甲__乙__丙_丁_.docx");
}

TEST_F(FileFields, ThePreviewShowsPicturesPdfPagesAndTheTypeOfOtherFiles) {
    QPdfWriter writer(Temp.Path("宗地图.pdf"));
    {
        QPainter painter(&writer);
        painter.drawRect(100, 100, 2000, 1000);
    }
    using S = TFilePreview::TShown;
    const struct {
        QString Path;
        bool Shown;
        S As;
    } cases[] = {
        {Picture("甲.jpg"), true, S::Picture},
        {Picture("乙.BMP", "BMP"), true, S::Picture},
        {File("坏图.jpeg", "no picture"), false, S::Nothing},
        {File("合同.docx", "PK"), true, S::Icon},
        {File("合同.doc", "doc"), true, S::Icon},
#ifdef FILORA_HAVE_QT_PDF
        {Temp.Path("宗地图.pdf"), true, S::PdfPage},
        {File("坏.pdf", "no pdf"), false, S::Nothing},
#endif
        {Temp.Path("没有.jpg"), false, S::Nothing},
        {QString(), true, S::Nothing},
    };
    TFilePreview preview;
    preview.resize(200, 120);
    for (const auto& c : cases) {
        EXPECT_EQ(preview.ShowFile(c.Path), c.Shown) << c.Path.toStdString();
        EXPECT_EQ(preview.Shown(), c.As) << c.Path.toStdString();
        EXPECT_EQ(preview.FilePath(), c.As == S::Nothing ? QString() : c.Path);
        // What is shown paints without a fault.
        preview.grab();
    }
}

TEST_F(FileFields, APictureThatCannotBeShownIsNotKept) {
    TInSheet* s = Contract();
    TFileField* f = FileField(s, 102411);
    EXPECT_FALSE(f->AddFile(File("坏图.jpg", "not a picture at all")));
    EXPECT_EQ(Prompts->Texts(), QStringList{"加载文件失败"});
    EXPECT_EQ(Prompts->Records[0].Kind, "info");
    EXPECT_TRUE(f->OwnColumn()->IsNull());
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_TRUE(QDir(Temp.Path("case")).entryList(QDir::Files).isEmpty());
}

TEST_F(FileFields, AMissingStoredFileIsToldOnce) {
    Rec->Execute("insert into toSheetDYHT (RecID, HTWB) values (1, 'F1_102411_丢失.doc')");
    TInSheet* s = Contract();
    TFileField* f = FileField(s, 102411);
    EXPECT_EQ(Prompts->Texts(), QStringList{"OLE字段文件已不存在"});
    EXPECT_EQ(Prompts->Records[0].Kind, "warning");
    EXPECT_FALSE(f->Loaded());
    // Read again after a save, the file is still missing, and not told again.
    s->SetModified(true);
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_EQ(Prompts->Records.size(), 1);
    EXPECT_EQ(Column(f), "F1_102411_丢失.doc");
}

TEST_F(FileFields, ASaveThatCannotStoreTheFileFailsAndKeepsTheStoredOne) {
    const QString old = "F1_102411_旧合同.doc";
    Rec->Execute("insert into toSheetDYHT (RecID, HTWB) values (1, ?)", {old});
    PutStored(old, "the old contract");
    TInSheet* s = Contract();
    TFileField* f = FileField(s, 102411);
    ASSERT_TRUE(f->Loaded());
    ASSERT_TRUE(f->AddFile(File("新合同.doc", "the new contract")));
    const QString name = "F1_102411_新合同.doc";
    // The working copy is gone before the save: nothing can be stored.
    ASSERT_TRUE(QFile::remove(f->WorkingPath(name)));
    const TSaveResult saved = s->Save();
    EXPECT_FALSE(saved.Ok());
    EXPECT_TRUE(saved.Text.contains(name)) << saved.Text.toStdString();
    EXPECT_TRUE(saved.Text.contains("表单没有存盘")) << saved.Text.toStdString();
    EXPECT_TRUE(s->Modified);
    EXPECT_EQ(InFile("select HTWB from toSheetDYHT where RecID = 1").toString(), old);
    QFile stored(Stored(old));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), "the old contract");
    EXPECT_FALSE(QFileInfo::exists(Stored(name)));

    // Chosen again, the file is stored and the old one goes.
    ASSERT_TRUE(f->AddFile(File("新合同.doc", "the new contract")));
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_FALSE(QFileInfo::exists(Stored(old)));
    EXPECT_TRUE(QFileInfo::exists(Stored(name)));
}

TEST_F(FileFields, NamesThatLeaveTheFolderAreNeitherReadNorDeleted) {
    // Files beside the storage folder and beside the working folder that a crafted column
    // would reach.
    Temp.Write("外面.doc", "not ours");
    const QStringList crafted = {"../外面.doc", "..\\外面.doc", "..", "子/F1_102411_甲.doc"};
    for (const QString& value : crafted) {
        Rec->Execute("delete from toSheetDYHT");
        Rec->Execute("insert into toSheetDYHT (RecID, HTWB) values (1, ?)", {value});
        Prompts->Records.clear();
        TInSheet* s = Contract();
        TFileField* f = FileField(s, 102411);
        EXPECT_FALSE(f->Loaded()) << value.toStdString();
        EXPECT_EQ(Prompts->Texts(), QStringList{"OLE字段文件已不存在"}) << value.toStdString();
        EXPECT_TRUE(f->WorkingPath(value).isEmpty());
        EXPECT_TRUE(f->StoredPath(value).isEmpty());
        ASSERT_TRUE(f->AddFile(File("合同.doc", "doc")));
        ASSERT_TRUE(s->Save().Ok());
        EXPECT_TRUE(QFileInfo::exists(Temp.Path("外面.doc"))) << value.toStdString();
        EXPECT_TRUE(QFileInfo::exists(Stored("F1_102411_合同.doc")));
    }
}

TEST_F(FileFields, TheMachinesSharedFolderTakesTheFilesWhenItIsSet) {
    const QString shared = Temp.Path("shared");
    ASSERT_TRUE(WriteRegValue(TRegRoot::LocalMachine, "\\SOFTWARE\\Solvane\\QX500\\Client",
                              "TempSysPath", shared));
    TInSheet* s = Contract();
    EXPECT_EQ(s->StorageFolder, shared);
    EXPECT_EQ(s->StorageSubFolder, "/case");
    ASSERT_TRUE(FileField(s, 102411)->AddFile(File("合同.doc", "doc")));
    ASSERT_TRUE(s->Save().Ok());
    EXPECT_TRUE(QFileInfo::exists(shared + "/case/F1_102411_合同.doc"));
    EXPECT_FALSE(QFileInfo::exists(Stored("F1_102411_合同.doc")));
}

}  // namespace
