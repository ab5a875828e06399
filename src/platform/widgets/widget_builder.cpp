/*
 * Builds a Qt widget tree from a parsed design tree of VCL components. Maker functions are kept in
 * one registry keyed by lower-cased class name; the standard makers are registered once, the first
 * time the registry is needed. Build skips non-visual classes and makes each widget through its
 * maker, or a placeholder for an unknown class. ApplyCommon then applies geometry, font, colours,
 * visibility and tab stop, and stores the plain design values as "vcl_" dynamic properties.
 * Children are built recursively into the widget's child host, then ordered by TabOrder and laid
 * out by TAlignLayouter where they use Align. WidgetTag, WidgetClass and DesignValue read the
 * stored values back, and PictureFromDesign decodes picture data stored in a design.
 */
#include "platform/widgets/widget_builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include "platform/widgets/db_controls.h"
#include "platform/widgets/vcl_values.h"

namespace {

// A function-local static, so the registry exists before its first use whatever the order of
// static initialisation.
QHash<QString, TWidgetBuilder::TMaker>& Makers() {
    static QHash<QString, TWidgetBuilder::TMaker> makers;
    return makers;
}

// Lower-casing makes registration and lookup case-insensitive: "TLabel" and "tlabel" share one
// entry.
QString Key(const QString& className) {
    return className.toLower();
}

// A caption of the VCL: "&" marks the accelerator, "&&" is a literal ampersand.
QString PlainCaption(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A single '&' is dropped and a doubled one becomes one literal '&': "&Save && Exit" gives
        // "Save & Exit". A trailing '&' is dropped as well.
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// An absent property gives an empty list; each item of the property's list is converted with
// ToText.
QStringList Strings(const TComponentNode& node, const QString& property) {
    QStringList out;
    if (const TPropValue* v = node.Find(property)) {
        for (const TPropValue& item : v->List)
            out << item.ToText();
    }
    return out;
}

// A panel paints its caption in the middle, as the VCL's does.
class TPanelWidget : public QFrame {
  public:
    using QFrame::QFrame;
    // An empty caption paints nothing beyond the frame.
    QString Caption;
    Qt::Alignment CaptionAlignment = Qt::AlignCenter;

  protected:
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        if (Caption.isEmpty())
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        // The caption is inset 3 px on each side of the contents rectangle so that it does not
        // touch the bevel.
        p.drawText(contentsRect().adjusted(3, 0, -3, 0), static_cast<int>(CaptionAlignment),
                   Caption);
    }
};

class TShapeWidget : public QWidget {
  public:
    using QWidget::QWidget;
    // Ellipse and circle both fill the whole rectangle, as do round-rect and round-square; any
    // other name, unknown ones included, draws a rectangle.
    QString Shape = QStringLiteral("stRectangle");
    QColor Brush = Qt::white;
    QColor Pen = Qt::black;
    bool BrushClear = false;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Pen);
        p.setBrush(BrushClear ? QBrush(Qt::NoBrush) : QBrush(Brush));
        // Shrinking by one pixel keeps the 1 px outline on the right and bottom edges inside the
        // widget.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        if (Shape == u"stEllipse" || Shape == u"stCircle")
            p.drawEllipse(r);
        else if (Shape == u"stRoundRect" || Shape == u"stRoundSquare")
            p.drawRoundedRect(r, 8, 8);
        else
            p.drawRect(r);
    }
};

// A control the builder does not know: a framed box that names its class.
class TPlaceholder : public QFrame {
  public:
    // The class name is shown both as the centred text and as the tooltip, so the unknown class
    // can be read on screen.
    TPlaceholder(const QString& className, QWidget* parent)
        : QFrame(parent), ClassName_(className) {
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Plain);
        setToolTip(className);
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        QPainter p(this);
        p.setPen(Qt::darkGray);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, ClassName_);
    }

  private:
    QString ClassName_;
};

// Lays out the children that have an Align value, in the VCL's order: top, bottom, left,
// right, then the client.
class TAlignLayouter : public QObject {
  public:
    // The layouter is a child of its host, so it is deleted with the host; it acts through an
    // event filter on the host.
    explicit TAlignLayouter(QWidget* host) : QObject(host), Host_(host) {
        host->installEventFilter(this);
    }
    // Each kind is placed in turn, in the host's child order within each kind, and each placed
    // widget takes a strip off the free rectangle. On a 200x100 host, an alTop child 20 high gets
    // (0,0,200,20); an alLeft child 50 wide then gets (0,20,50,80); alClient gets the remaining
    // (50,20,150,80).
    void Relayout() {
        QRect free = Host_->contentsRect();
        const QObjectList& kids = Host_->children();
        for (const char* kind : {"alTop", "alBottom", "alLeft", "alRight", "alClient"}) {
            for (QObject* o : kids) {
                auto* w = qobject_cast<QWidget*>(o);
                // Only child widgets that are not windows take part, and the side is read from the
                // vcl_Align value that ApplyCommon stored.
                if (!w || w->isWindow() ||
                    w->property("vcl_Align").toString() != QLatin1String(kind))
                    continue;
                const QString k = QLatin1String(kind);
                if (k == u"alTop") {
                    w->setGeometry(free.left(), free.top(), free.width(), w->height());
                    free.setTop(free.top() + w->height());
                } else if (k == u"alBottom") {
                    // QRect::bottom() is inclusive, so +1 is needed to make the strip end exactly
                    // on the free area's last row; the same holds for right() below.
                    w->setGeometry(free.left(), free.bottom() - w->height() + 1, free.width(),
                                   w->height());
                    free.setBottom(free.bottom() - w->height());
                } else if (k == u"alLeft") {
                    w->setGeometry(free.left(), free.top(), w->width(), free.height());
                    free.setLeft(free.left() + w->width());
                } else if (k == u"alRight") {
                    w->setGeometry(free.right() - w->width() + 1, free.top(), w->width(),
                                   free.height());
                    free.setRight(free.right() - w->width());
                } else {
                    w->setGeometry(free);
                }
            }
        }
    }

  protected:
    // Returning false lets the host handle every event as usual; the relayout only runs alongside
    // on resize, layout request and show.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == Host_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest ||
                           e->type() == QEvent::Show))
            Relayout();
        return false;
    }

  private:
    QWidget* Host_;
};

// ---- makers of the standard classes
// ---------------------------------------------------------------

QWidget* MakeLabel(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* l = new QLabel(PlainCaption(n.Text(QStringLiteral("Caption"))), parent);
    l->setAlignment(AlignmentOf(n.Text(QStringLiteral("Alignment"))));
    const QString layout = n.Text(QStringLiteral("Layout"));
    // Only tlCenter and tlBottom keep the vertical centre set by AlignmentOf; every other Layout,
    // an absent one included, moves the text to the top and keeps the horizontal part.
    if (layout == u"tlTop")
        l->setAlignment((l->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    else if (layout != u"tlCenter" && layout != u"tlBottom")
        l->setAlignment((l->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    l->setWordWrap(n.Bool(QStringLiteral("WordWrap")));
    return l;
}

QWidget* MakeEdit(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* e = new QLineEdit(n.Text(QStringLiteral("Text")), parent);
    e->setReadOnly(n.Bool(QStringLiteral("ReadOnly")));
    if (n.Int(QStringLiteral("MaxLength")) > 0)
        e->setMaxLength(static_cast<int>(n.Int(QStringLiteral("MaxLength"))));
    // An empty PasswordChar or "#0" means no masking; any other character switches to Qt's
    // password echo, and the character itself is not used.
    if (!n.Text(QStringLiteral("PasswordChar")).isEmpty() &&
        n.Text(QStringLiteral("PasswordChar")) != u"#0")
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QWidget* MakeMemo(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* m = new QPlainTextEdit(parent);
    m->setPlainText(Strings(n, QStringLiteral("Lines.Strings")).join(u'\n'));
    m->setReadOnly(n.Bool(QStringLiteral("ReadOnly")));
    // WordWrap defaults to true when the design does not write it.
    m->setLineWrapMode(n.Bool(QStringLiteral("WordWrap"), true) ? QPlainTextEdit::WidgetWidth
                                                                : QPlainTextEdit::NoWrap);
    return m;
}

QWidget* MakeRichEdit(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* m = new QTextEdit(parent);
    m->setPlainText(Strings(n, QStringLiteral("Lines.Strings")).join(u'\n'));
    m->setReadOnly(n.Bool(QStringLiteral("ReadOnly")));
    return m;
}

QWidget* MakeButton(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    return new QPushButton(PlainCaption(n.Text(QStringLiteral("Caption"))), parent);
}

QWidget* MakeSpeedButton(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* b = new QToolButton(parent);
    b->setText(PlainCaption(n.Text(QStringLiteral("Caption"))));
    b->setAutoRaise(n.Bool(QStringLiteral("Flat")));
    return b;
}

QWidget* MakeCheckBox(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* c = new QCheckBox(PlainCaption(n.Text(QStringLiteral("Caption"))), parent);
    // Either Checked or State = cbChecked checks the box.
    c->setChecked(n.Bool(QStringLiteral("Checked")) ||
                  n.Text(QStringLiteral("State")) == u"cbChecked");
    return c;
}

QWidget* MakeRadioButton(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* r = new QRadioButton(PlainCaption(n.Text(QStringLiteral("Caption"))), parent);
    r->setChecked(n.Bool(QStringLiteral("Checked")));
    return r;
}

QWidget* MakeComboBox(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* c = new QComboBox(parent);
    c->addItems(Strings(n, QStringLiteral("Items.Strings")));
    // Only csDropDownList makes the box non-editable; it then selects ItemIndex, and the default
    // of -1 selects nothing. Editable boxes take Text instead.
    c->setEditable(n.Text(QStringLiteral("Style")) != u"csDropDownList");
    if (c->isEditable())
        c->setEditText(n.Text(QStringLiteral("Text")));
    else
        c->setCurrentIndex(static_cast<int>(n.Int(QStringLiteral("ItemIndex"), -1)));
    return c;
}

QWidget* MakeListBox(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* l = new QListWidget(parent);
    l->addItems(Strings(n, QStringLiteral("Items.Strings")));
    return l;
}

QWidget* MakePanel(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* p = new TPanelWidget(parent);
    p->Caption = PlainCaption(n.Text(QStringLiteral("Caption")));
    // Alignment defaults to taCenter and BevelOuter to bvRaised; only bvLowered gives a sunken
    // frame, and bvNone removes the frame.
    p->CaptionAlignment =
        AlignmentOf(n.Text(QStringLiteral("Alignment"), QStringLiteral("taCenter")));
    const QString outer = n.Text(QStringLiteral("BevelOuter"), QStringLiteral("bvRaised"));
    p->setFrameShape(outer == u"bvNone" ? QFrame::NoFrame : QFrame::Panel);
    p->setFrameShadow(outer == u"bvLowered" ? QFrame::Sunken : QFrame::Raised);
    return p;
}

QWidget* MakeGroupBox(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    return new QGroupBox(PlainCaption(n.Text(QStringLiteral("Caption"))), parent);
}

QWidget* MakeRadioGroup(const TComponentNode& n, QWidget* parent, TWidgetBuilder& b) {
    auto* g = new QGroupBox(PlainCaption(n.Text(QStringLiteral("Caption"))), parent);
    auto* group = new QButtonGroup(g);
    const QStringList items = Strings(n, QStringLiteral("Items.Strings"));
    // A Columns value below 1 is raised to 1, so the divisions below never divide by zero.
    const int columns = std::max<int>(1, static_cast<int>(n.Int(QStringLiteral("Columns"), 1)));
    // Items fill column after column: 5 items in 2 columns give 3 rows, so item 3 lands in column
    // 1, row 0.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    const int w = b.Scaled(n.Int(QStringLiteral("Width"), 185));
    const int h = b.Scaled(n.Int(QStringLiteral("Height"), 105));
    // With no items rows is 0 and rowHeight falls back to 16; otherwise each row takes an equal
    // share of the height below an 18 px caption band, at least 16 px.
    const int top = 18, colWidth = (w - 16) / columns,
              rowHeight = rows > 0 ? std::max(16, (h - top - 4) / rows) : 16;
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(PlainCaption(items[i]), g);
        // Each button is drawn at most 20 px high; the 8 px left inset and the 16 px taken from
        // the width keep the buttons clear of the frame.
        r->setGeometry(8 + (i / rows) * colWidth, top + (i % rows) * rowHeight, colWidth - 4,
                       std::min(rowHeight, 20));
        group->addButton(r, i);
    }
    // An ItemIndex of -1 or one past the end finds no button, and then nothing is checked.
    const int index = static_cast<int>(n.Int(QStringLiteral("ItemIndex"), -1));
    if (group->button(index))
        group->button(index)->setChecked(true);
    return g;
}

QWidget* MakeShape(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* s = new TShapeWidget(parent);
    s->Shape = n.Text(QStringLiteral("Shape"), QStringLiteral("stRectangle"));
    // Brush and pen colours replace the white and black defaults only when the design gives a
    // valid colour.
    if (ColorOf(n, QStringLiteral("Brush.Color")).isValid())
        s->Brush = ColorOf(n, QStringLiteral("Brush.Color"));
    if (ColorOf(n, QStringLiteral("Pen.Color")).isValid())
        s->Pen = ColorOf(n, QStringLiteral("Pen.Color"));
    s->BrushClear = n.Text(QStringLiteral("Brush.Style")) == u"bsClear";
    return s;
}

QWidget* MakeImage(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* l = new QLabel(parent);
    if (const TPropValue* data = n.Find(QStringLiteral("Picture.Data"))) {
        // Stretch makes the label scale the picture to its size; a picture that cannot be decoded
        // leaves a null pixmap.
        const QPixmap pm = PictureFromDesign(data->Bytes);
        if (n.Bool(QStringLiteral("Stretch"))) {
            l->setScaledContents(true);
        }
        l->setPixmap(pm);
    }
    l->setAlignment(n.Bool(QStringLiteral("Center")) ? Qt::AlignCenter
                                                     : Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QWidget* MakeBevel(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* f = new QFrame(parent);
    const QString shape = n.Text(QStringLiteral("Shape"), QStringLiteral("bsBox"));
    // The four line shapes become one horizontal or vertical line, bsSpacer has no frame, and any
    // other value draws a box.
    if (shape == u"bsTopLine" || shape == u"bsBottomLine")
        f->setFrameShape(QFrame::HLine);
    else if (shape == u"bsLeftLine" || shape == u"bsRightLine")
        f->setFrameShape(QFrame::VLine);
    else if (shape == u"bsSpacer")
        f->setFrameShape(QFrame::NoFrame);
    else
        f->setFrameShape(QFrame::Box);
    // Only bsRaised gives a raised shadow; absent or other values are sunken.
    f->setFrameShadow(n.Text(QStringLiteral("Style")) == u"bsRaised" ? QFrame::Raised
                                                                     : QFrame::Sunken);
    // The bevel ignores the mouse, so clicks reach the controls beneath or inside it.
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    return f;
}

QWidget* MakePlainWidget(const TComponentNode&, QWidget* parent, TWidgetBuilder&) {
    return new QWidget(parent);
}

QWidget* MakeSplitter(const TComponentNode&, QWidget* parent, TWidgetBuilder&) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

QWidget* MakePageControl(const TComponentNode&, QWidget* parent, TWidgetBuilder&) {
    return new QTabWidget(parent);
}

QWidget* MakeTabSheet(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    // The page is made without a parent: addTab reparents it into the tab widget, and outside a
    // tab widget it is given the parent directly. A page with TabVisible false inside a tab widget
    // is not added as a tab.
    auto* page = new QWidget();
    if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
        if (n.Bool(QStringLiteral("TabVisible"), true))
            tabs->addTab(page, PlainCaption(n.Text(QStringLiteral("Caption"))));
    } else {
        page->setParent(parent);
    }
    return page;
}

QWidget* MakeStatusBar(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* s = new QStatusBar(parent);
    s->setSizeGripEnabled(false);
    s->showMessage(n.Text(QStringLiteral("SimpleText")));
    return s;
}

QWidget* MakeScrollBox(const TComponentNode&, QWidget* parent, TWidgetBuilder&) {
    // Children of the scroll box go to this inner page, which ChildHost returns for the area.
    auto* area = new QScrollArea(parent);
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("ScrollBoxPage"));
    area->setWidget(page);
    // The page keeps its own size rather than following the viewport; Build later sizes it to
    // cover its children.
    area->setWidgetResizable(false);
    return area;
}

QWidget* MakeOleContainer(const TComponentNode&, QWidget* parent, TWidgetBuilder&) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// ---- data-aware classes
// -------------------------------------------------------------------------------

void DataCommon(TDataControl* c, const TComponentNode& n) {
    c->SetDataField(n.Text(QStringLiteral("DataField")));
    if (n.Bool(QStringLiteral("ReadOnly")))
        c->SetReadOnly(true);
}

QWidget* MakeDBEdit(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* e = new TDBEdit(parent);
    DataCommon(e, n);
    if (n.Int(QStringLiteral("MaxLength")) > 0)
        e->setMaxLength(static_cast<int>(n.Int(QStringLiteral("MaxLength"))));
    return e;
}

// Data controls that take nothing from the design but their field and read-only flag.
template <typename TControl>
QWidget* MakeDataControl(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* c = new TControl(parent);
    DataCommon(c, n);
    return c;
}

QWidget* MakeDBComboBox(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* c = new TDBComboBox(parent);
    // The items are added before DataCommon binds the field.
    c->addItems(Strings(n, QStringLiteral("Items.Strings")));
    DataCommon(c, n);
    return c;
}

QWidget* MakeDBCheckBox(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* c = new TDBCheckBox(parent);
    c->setText(PlainCaption(n.Text(QStringLiteral("Caption"))));
    // The "True"/"False" defaults are replaced only when the design writes the property, even if
    // it writes an empty text.
    if (n.Find(QStringLiteral("ValueChecked")))
        c->ValueChecked = n.Text(QStringLiteral("ValueChecked"));
    if (n.Find(QStringLiteral("ValueUnchecked")))
        c->ValueUnchecked = n.Text(QStringLiteral("ValueUnchecked"));
    DataCommon(c, n);
    return c;
}

QWidget* MakeDBLookupComboBox(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* c = new TDBLookupComboBox(parent);
    c->KeyField = n.Text(QStringLiteral("KeyField"));
    c->ListField = n.Text(QStringLiteral("ListField"));
    c->ListFieldIndex = static_cast<int>(n.Int(QStringLiteral("ListFieldIndex")));
    DataCommon(c, n);
    return c;
}

QWidget* MakeDBNavigator(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* nav = new TDBNavigator(parent);
    // Without VisibleButtons the navigator keeps its own set; an empty set hides every button.
    if (const TPropValue* v = n.Find(QStringLiteral("VisibleButtons"))) {
        // The names follow TNavigateButton's order, so index i casts straight to the matching
        // button.
        static const char* const kNames[] = {"nbFirst",  "nbPrior",  "nbNext", "nbLast",
                                             "nbInsert", "nbDelete", "nbEdit", "nbPost",
                                             "nbCancel", "nbRefresh"};
        QList<TNavigateButton> shown;
        for (int i = 0; i < 10; ++i) {
            if (v->Items.contains(QLatin1String(kNames[i]), Qt::CaseInsensitive))
                shown << static_cast<TNavigateButton>(i);
        }
        nav->SetVisibleButtons(shown);
    }
    nav->ConfirmDelete = n.Bool(QStringLiteral("ConfirmDelete"), true);
    return nav;
}

QWidget* MakeDBGrid(const TComponentNode& n, QWidget* parent, TWidgetBuilder& b) {
    auto* g = new TDBGrid(parent);
    QList<TGridColumn> columns;
    if (const TPropValue* cols = n.Find(QStringLiteral("Columns"))) {
        // Column property names are compared in lower case; Width is scaled with a default of 64
        // design pixels, and Visible defaults to true.
        for (const TCollectionItem& item : cols->Collection) {
            TGridColumn c;
            for (const TProperty& p : item.Properties) {
                const QString name = p.Name.toLower();
                if (name == u"fieldname")
                    c.FieldName = p.Value.ToText();
                else if (name == u"title.caption")
                    c.Title = p.Value.ToText();
                else if (name == u"width")
                    c.Width = b.Scaled(p.Value.ToInt(64));
                else if (name == u"readonly")
                    c.ReadOnly = p.Value.ToBool();
                else if (name == u"visible")
                    c.Visible = p.Value.ToBool(true);
                else if (name == u"picklist.strings")
                    for (const TPropValue& s : p.Value.List)
                        c.PickList << s.ToText();
            }
            columns << c;
        }
    }
    // An empty list (no Columns in the design) gives one column per field of the data set.
    g->SetColumns(columns);
    if (const TPropValue* options = n.Find(QStringLiteral("Options"))) {
        g->SetRowSelect(
            options->Items.contains(QStringLiteral("dgRowSelect"), Qt::CaseInsensitive));
        // A grid is read-only when Options lacks dgEditing or ReadOnly is set; neither check can
        // switch read-only back off.
        if (!options->Items.contains(QStringLiteral("dgEditing"), Qt::CaseInsensitive))
            g->SetReadOnly(true);
    }
    if (n.Bool(QStringLiteral("ReadOnly")))
        g->SetReadOnly(true);
    return g;
}

QWidget* MakeDBCtrlGrid(const TComponentNode&, QWidget* parent, TWidgetBuilder&) {
    return new TDBCtrlGrid(parent);
}

QWidget* MakeDBImage(const TComponentNode& n, QWidget* parent, TWidgetBuilder&) {
    auto* i = new TDBImage(parent);
    i->Stretch = n.Bool(QStringLiteral("Stretch"));
    DataCommon(i, n);
    return i;
}

void RegisterStandardClasses() {
    // The flag makes registration run once; later calls return at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Several VCL names share one maker where Qt has a single counterpart, for example TBitBtn
    // with TButton.
    const struct {
        const char* Name;
        TWidgetBuilder::TMaker Maker;
    } kStandard[] = {
        {"TLabel", MakeLabel},
        {"TStaticText", MakeLabel},
        {"TEdit", MakeEdit},
        {"TMaskEdit", MakeEdit},
        {"TMemo", MakeMemo},
        {"TRichEdit", MakeRichEdit},
        {"TRxRichEdit", MakeRichEdit},
        {"TButton", MakeButton},
        {"TBitBtn", MakeButton},
        {"TSpeedButton", MakeSpeedButton},
        {"TCheckBox", MakeCheckBox},
        {"TRadioButton", MakeRadioButton},
        {"TComboBox", MakeComboBox},
        {"TListBox", MakeListBox},
        {"TPanel", MakePanel},
        {"TGroupBox", MakeGroupBox},
        {"TRadioGroup", MakeRadioGroup},
        {"TDBRadioGroup", MakeRadioGroup},
        {"TShape", MakeShape},
        {"TImage", MakeImage},
        {"TBevel", MakeBevel},
        {"TSplitter", MakeSplitter},
        {"TPageControl", MakePageControl},
        {"TTabSheet", MakeTabSheet},
        {"TStatusBar", MakeStatusBar},
        {"TScrollBox", MakeScrollBox},
        {"TPaintBox", MakePlainWidget},
        {"TFrame", MakePlainWidget},
        {"TForm", MakePlainWidget},
        {"TOleContainer", MakeOleContainer},
        {"TDBEdit", MakeDBEdit},
        {"TDBMemo", MakeDataControl<TDBMemo>},
        {"TDBRichEdit", MakeDataControl<TDBRichEdit>},
        {"TRxDBRichEdit", MakeDataControl<TDBRichEdit>},
        {"TDBComboBox", MakeDBComboBox},
        {"TDBCheckBox", MakeDBCheckBox},
        {"TDBLookupComboBox", MakeDBLookupComboBox},
        {"TDBText", MakeDataControl<TDBText>},
        {"TDBNavigator", MakeDBNavigator},
        {"TDBGrid", MakeDBGrid},
        {"TDBCtrlGrid", MakeDBCtrlGrid},
        {"TDBImage", MakeDBImage},
    };
    for (const auto& c : kStandard)
        Makers().insert(Key(QLatin1String(c.Name)), c.Maker);
}

}  // namespace

void TWidgetBuilder::RegisterClass(const QString& className, TMaker maker) {
    // The standard makers are registered first, so a class registered here replaces a standard
    // maker of the same name rather than being overwritten by it later.
    RegisterStandardClasses();
    Makers().insert(Key(className), std::move(maker));
}

bool TWidgetBuilder::IsRegistered(const QString& className) {
    RegisterStandardClasses();
    return Makers().contains(Key(className));
}

bool TWidgetBuilder::IsNonVisual(const QString& className) {
    // The list is compared case-insensitively. Any name ending in "Field" (compared
    // case-sensitively) and any name starting with "TDCScript" also counts, so Build makes no
    // widget for it or its children.
    static const QStringList kNonVisual = {u"TDataSource"_qs,
                                           u"TTimer"_qs,
                                           u"TPopupMenu"_qs,
                                           u"TMainMenu"_qs,
                                           u"TMenuItem"_qs,
                                           u"TImageList"_qs,
                                           u"TActionList"_qs,
                                           u"TAction"_qs,
                                           u"TOpenDialog"_qs,
                                           u"TSaveDialog"_qs,
                                           u"TFontDialog"_qs,
                                           u"TColorDialog"_qs,
                                           u"TApplicationEvents"_qs,
                                           u"TADOQuery"_qs,
                                           u"TADOTable"_qs,
                                           u"TADOConnection"_qs,
                                           u"TADODataSet"_qs,
                                           u"TADOCommand"_qs,
                                           u"TClientDataSet"_qs,
                                           u"TDataSetProvider"_qs,
                                           u"TTable"_qs,
                                           u"TQuery"_qs,
                                           u"TDCScripter"_qs,
                                           u"TPopupDataList"_qs,
                                           u"TXPManifest"_qs,
                                           u"TPrintDialog"_qs,
                                           u"TFindDialog"_qs,
                                           u"TReplaceDialog"_qs,
                                           u"TOpenPictureDialog"_qs,
                                           u"TSavePictureDialog"_qs};
    return kNonVisual.contains(className, Qt::CaseInsensitive) || className.endsWith(u"Field") ||
           className.startsWith(u"TDCScript", Qt::CaseInsensitive);
}

TWidgetBuilder::TWidgetBuilder(int pixelsPerInch)
    : Scale_(pixelsPerInch > 0 ? 96.0 / pixelsPerInch : 1.0) {
    RegisterStandardClasses();
}

int TWidgetBuilder::Scaled(qint64 designPixels) const {
    // Rounding is to nearest, halves away from zero: 13 design pixels at 0.8 gives 10.4, which
    // becomes 10.
    return static_cast<int>(std::lround(designPixels * Scale_));
}

// A scroll area hosts its inner page (or itself when it has none), a TDBCtrlGrid hosts its panel,
// and any other widget hosts its own children.
QWidget* TWidgetBuilder::ChildHost(QWidget* widget) {
    if (auto* area = qobject_cast<QScrollArea*>(widget))
        return area->widget() ? area->widget() : widget;
    if (auto* grid = dynamic_cast<TDBCtrlGrid*>(widget))
        return grid->Panel();
    return widget;
}

void TWidgetBuilder::ApplyCommon(QWidget* w, const TComponentNode& n) {
    w->setObjectName(n.Name);
    w->setProperty("vcl_Class", n.ClassName);
    // Integer, string, identifier, float and set values are stored as "vcl_<Name>": Tag becomes
    // vcl_Tag for WidgetTag, and Align becomes vcl_Align for TAlignLayouter. Lists, binary data
    // and collections are not stored.
    for (const TProperty& p : n.Properties) {
        // Plain values stay on the widget for the layers that give the classes their meaning.
        switch (p.Value.Kind) {
            case TValueKind::Integer:
                w->setProperty(("vcl_" + p.Name).toUtf8().constData(), p.Value.Int);
                break;
            case TValueKind::String:
            case TValueKind::Identifier:
                w->setProperty(("vcl_" + p.Name).toUtf8().constData(), p.Value.Text);
                break;
            case TValueKind::Float:
                w->setProperty(("vcl_" + p.Name).toUtf8().constData(), p.Value.Float);
                break;
            case TValueKind::Set:
                w->setProperty(("vcl_" + p.Name).toUtf8().constData(), p.Value.Items);
                break;
            default:
                break;
        }
    }
    const int left = Scaled(n.Int(QStringLiteral("Left"))),
              top = Scaled(n.Int(QStringLiteral("Top")));
    // Width falls back to ClientWidth and then 0; a non-positive result takes the widget's size
    // hint, or 75x21 when the hint is empty too.
    int width = Scaled(n.Int(QStringLiteral("Width"), n.Int(QStringLiteral("ClientWidth"), 0)));
    int height = Scaled(n.Int(QStringLiteral("Height"), n.Int(QStringLiteral("ClientHeight"), 0)));
    if (width <= 0)
        width = w->sizeHint().width() > 0 ? w->sizeHint().width() : 75;
    if (height <= 0)
        height = w->sizeHint().height() > 0 ? w->sizeHint().height() : 21;
    // No geometry is set on a widget whose parent widget is a tab widget.
    if (!qobject_cast<QTabWidget*>(w->parentWidget()))
        w->setGeometry(left, top, width, height);
    // The font changes only when some Font.* property is present, so other widgets keep the font
    // they inherit. A valid font colour is applied to the window-text, text and button-text roles.
    if (n.Find(QStringLiteral("Font.Name")) || n.Find(QStringLiteral("Font.Height")) ||
        n.Find(QStringLiteral("Font.Size")) || n.Find(QStringLiteral("Font.Style")) ||
        n.Find(QStringLiteral("Font.Color"))) {
        QColor fontColor;
        w->setFont(FontOf(n, w->font(), &fontColor));
        if (fontColor.isValid()) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::WindowText, fontColor);
            pal.setColor(QPalette::Text, fontColor);
            pal.setColor(QPalette::ButtonText, fontColor);
            w->setPalette(pal);
        }
    }
    const QColor color = ColorOf(n, QStringLiteral("Color"));
    // Transparent, or ParentColor given and true, keeps the inherited background even when Color
    // is set.
    const bool transparent =
        n.Bool(QStringLiteral("Transparent")) ||
        (n.Find(QStringLiteral("ParentColor")) && n.Bool(QStringLiteral("ParentColor")));
    if (color.isValid() && !transparent) {
        QPalette pal = w->palette();
        // Input widgets and item views take the colour in Base, their editing area. Other widgets
        // take it in Window and need autoFillBackground for it to be painted.
        const bool inputs = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                            qobject_cast<QTextEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                            qobject_cast<QAbstractItemView*>(w);
        pal.setColor(inputs ? QPalette::Base : QPalette::Window, color);
        w->setPalette(pal);
        if (!inputs)
            w->setAutoFillBackground(true);
    }
    // A control is shown unless the design hides it. Qt leaves a widget made inside a parent
    // that is already on screen hidden until it is shown, and a sheet is often built into the
    // page that is on screen; the pages of a tab control are shown and hidden by it.
    if (!n.Bool(QStringLiteral("Visible"), true))
        w->setVisible(false);
    else if (w->parentWidget() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
        w->setVisible(true);
    if (!n.Bool(QStringLiteral("Enabled"), true))
        w->setEnabled(false);
    const QString hint = n.Text(QStringLiteral("Hint"));
    if (!hint.isEmpty() && n.Bool(QStringLiteral("ShowHint")))
        w->setToolTip(hint);
    // TabStop removes focus only when the design writes it as false.
    if (n.Find(QStringLiteral("TabStop")) && !n.Bool(QStringLiteral("TabStop")))
        w->setFocusPolicy(Qt::NoFocus);
    // Labels size themselves to their caption unless the design says otherwise (AutoSize is
    // on by default and then not written into the design).
    const bool label = n.ClassName.compare(u"TLabel", Qt::CaseInsensitive) == 0 ||
                       n.ClassName.compare(u"TDBText", Qt::CaseInsensitive) == 0;
    // AutoSize defaults to true for TLabel and false for TDBText. The label only grows to its size
    // hint, never shrinks below the design size, and word-wrapped labels keep their size. This
    // runs after the font is set, so the hint uses the design font.
    if (label &&
        n.Bool(QStringLiteral("AutoSize"),
               n.ClassName.compare(u"TLabel", Qt::CaseInsensitive) == 0) &&
        !n.Bool(QStringLiteral("WordWrap")))
        w->resize(std::max(w->width(), w->sizeHint().width()),
                  std::max(w->height(), w->sizeHint().height()));
    // bsNone removes the frame of any QFrame-based widget, labels and scroll areas included.
    if (auto* frame = qobject_cast<QFrame*>(w);
        frame && n.Text(QStringLiteral("BorderStyle")) == u"bsNone")
        frame->setFrameShape(QFrame::NoFrame);
}

QWidget* TWidgetBuilder::Build(const TComponentNode& node, QWidget* parent) {
    // Non-visual classes return null before any maker runs, so neither they nor their children get
    // a widget.
    if (IsNonVisual(node.ClassName))
        return nullptr;
    const auto it = Makers().constFind(Key(node.ClassName));
    QWidget* w = it != Makers().constEnd() ? (*it)(node, parent, *this)
                                           : new TPlaceholder(node.ClassName, parent);
    // A maker that returns null yields null, and its children are not built.
    if (!w)
        return nullptr;
    ApplyCommon(w, node);
    if (!node.Name.isEmpty())
        Named_.insert(node.Name, w);
    QWidget* host = ChildHost(w);
    bool aligned = false;
    QList<std::pair<qint64, QWidget*>> ordered;
    for (const TComponentNode& child : node.Children) {
        // Children are built into the host, so a scroll box's children land on its page. A child
        // that gives null is left out of the tab order and the alignment check.
        QWidget* c = Build(child, host);
        if (!c)
            continue;
        aligned |= !child.Text(QStringLiteral("Align")).isEmpty() &&
                   child.Text(QStringLiteral("Align")) != u"alNone";
        // A missing TabOrder sorts as 1<<20, after every child that has one; stable_sort keeps
        // design order among equal values.
        ordered.append({child.Int(QStringLiteral("TabOrder"), 1 << 20), c});
    }
    // The tab order of the design, within each parent.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Chaining each pair sets the whole order within this parent.
    for (int i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1].second, ordered[i].second);
    // The layouter is made only when some child uses an Align other than alNone; the host owns it.
    if (aligned)
        (new TAlignLayouter(host))->Relayout();
    // A scroll box's page is as large as what it holds.
    if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
        // The union with (0,0,1,1) keeps the origin inside the rectangle, and +1 turns the
        // inclusive bottom-right into a size: children reaching (299,199) give a 300x200 page.
        area->widget()->resize(
            area->widget()->childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().x() + 1,
            area->widget()->childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().y() + 1);
    }
    return w;
}

int WidgetTag(const QWidget* widget) {
    // A null widget or a missing vcl_Tag both give 0.
    return widget ? widget->property("vcl_Tag").toInt() : 0;
}

QString WidgetClass(const QWidget* widget) {
    return widget ? widget->property("vcl_Class").toString() : QString();
}

QVariant DesignValue(const QWidget* widget, const QString& property) {
    return widget ? widget->property(("vcl_" + property).toUtf8().constData()) : QVariant();
}

QPixmap PictureFromDesign(const QByteArray& data) {
    if (data.isEmpty())
        return QPixmap();
    // The data starts with one byte holding the length of a class name, then the name, then the
    // picture; a length running past the data gives a null pixmap.
    const int nameLength = static_cast<quint8>(data[0]);
    if (1 + nameLength > data.size())
        return QPixmap();
    const QByteArray className = data.mid(1, nameLength);
    QByteArray body = data.mid(1 + nameLength);
    // Bitmaps and most other graphics store their size before the picture; icons do not.
    if ((className == "TBitmap" || className == "TJPEGImage" || className == "TPngImage" ||
         className == "TPNGObject" || className == "TGIFImage") &&
        body.size() >= 4) {
        // For the listed classes a little-endian 32-bit size is stripped only when it equals the
        // bytes that follow it; otherwise the body is loaded as it stands.
        const quint32 size = static_cast<quint8>(body[0]) | (static_cast<quint8>(body[1]) << 8) |
                             (static_cast<quint8>(body[2]) << 16) |
                             (static_cast<quint32>(static_cast<quint8>(body[3])) << 24);
        if (size == static_cast<quint32>(body.size() - 4))
            body = body.mid(4);
    }
    QPixmap pm;
    // loadFromData picks the format from the bytes themselves; data it cannot read leaves a null
    // pixmap.
    pm.loadFromData(body);
    return pm;
}
