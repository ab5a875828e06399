#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

#include "engine_fixture.h"
#include "platform/text/stored_header.h"
#include "print/prn_sheet_form.h"

// The shipped configuration with print sheets of the test's own for business 101, three
// parcels in case 1, and the print window opened on that case.
class PrnFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Main->ExecuteNative("delete from tcPrnSheet");
        Main->ExecuteNative("delete from tcPrnSheetDesign");
        // The parcel sheet comes first of the tables the boundary-point sheet reads.
        Rec->ExecuteNative(
            "insert into toSheetZDJBXX (RecID, DetailNum1, ZDMC) values "
            "(1, 1, '和平里一号'), (1, 2, '和平里二号'), (1, 3, '和平里三号')");
    }
    // A print sheet reading the sheets of the link. Property 4: every record of a table of
    // several records prints.
    void AddSheet(int id, const QString& name, int type, const QByteArray& content, int order,
                  const QString& printer = QString(), const QString& link = "1013",
                  const QVariant& property = 4) {
        Main->Execute(
            "insert into tcPrnSheet (PrnSheetID, PrnSheetName, PrnSheetTypeID, "
            "DefaultPrintName, BizID, DisplayOrder, InSheetID) values (?, ?, ?, ?, 101, ?, ?)",
            {id, name, type, printer, order, link.toInt()});
        Main->Execute(
            "insert into tcPrnSheetDesign (PrnSheetID, FormTag, Content, InSheetIDs, "
            "Property) values (?, ?, ?, ?, ?)",
            {id, name, content, link, property});
    }
    void AddReport(int id, const QString& name, const QByteArray& xml, int order,
                   const QString& printer = QString()) {
        AddSheet(id, name, 1, WithStoredHeader(xml, kReportTemplateSignature), order, printer);
    }
    std::unique_ptr<TPrnSheetForm> Open(int tag = kActPrint) {
        auto form = std::make_unique<TPrnSheetForm>();
        form->Controller().Context.Main = Main.get();
        form->Controller().Context.Rec = Rec.get();
        TRecItem* item = form->RecData().AddItem(1);
        item->BizID = 101;
        item->Rights = kAllRights;
        item->DispName = QStringLiteral("和平里一号");
        Result = form->Setup(tag);
        return form;
    }
    int Result = -1;
};
