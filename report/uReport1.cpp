// The report form's component tree: its fixed components, and placing,
// naming, deleting and copying the components of a report. The design state
// (selection, frames, drags) and the input that drives these operations
// belong to the design surface, which the form's handlers only notify.
#include "uReport1.h"

#include "DesignKinds.h"
#include "QRChart.h"
#include "Streaming.h"

BEGIN_CLASS(TA_ReportForm) {
  b.Method("FormActivate", &TA_ReportForm::FormActivate);
  b.Method("FormClose", &TA_ReportForm::FormClose);
  b.Method("FormCreate", &TA_ReportForm::FormCreate);
  b.Method("FormDeactivate", &TA_ReportForm::FormDeactivate);
  b.Method("ApplicationEvents1Message", &TA_ReportForm::ApplicationEvents1Message);
}

namespace {

// Binds an event property to a published handler of the form, as a stored
// binding reads it back.
void BindHandler(TObject* object, const char* event, TA_ReportForm* form, const char* handler) {
  SetMethodProp(object, GetPropInfo(object, event), TMethod{form, handler});
}

template <class C> C* NewComponent(TComponent* owner, const char* name) {
  auto* c = new C(owner);  // freed by its owner
  c->SetName(name);
  return c;
}

}  // namespace

void RegisterReportFormClasses() {
  static const bool once = [] {
    RegisterVclClasses();
    RegisterDbClasses();
    RegisterQuickRepClasses();  // the chart classes register with it
    RegisterClasses({&TA_ReportForm::StaticClass(), &TQRLabel::StaticClass(), &TQRMemo::StaticClass(),
                     &TQRRichText::StaticClass(), &TQRBarcode::StaticClass(), &TQRImage::StaticClass(),
                     &TQRDBImage::StaticClass(), &TQRShape::StaticClass(), &TQRDBRichText::StaticClass()});
    RegisterDesignClasses();
    return true;
  }();
  (void)once;
}

TA_ReportForm::TA_ReportForm(TComponent* owner) : TForm(owner) {
  RegisterReportFormClasses();
  SetName("A_ReportForm");
  SetCaption("Report designer");
  Font()->SetName("Arial");
  Font()->SetHeight(-13);
  BindHandler(this, "OnActivate", this, "FormActivate");
  BindHandler(this, "OnClose", this, "FormClose");
  BindHandler(this, "OnCreate", this, "FormCreate");
  BindHandler(this, "OnDeactivate", this, "FormDeactivate");

  auto* events = NewComponent<TApplicationEvents>(this, "ApplicationEvents1");
  BindHandler(events, "OnMessage", this, "ApplicationEvents1Message");
  NewComponent<TQRTextFilter>(this, "QRTextFilter1");
  NewComponent<TQRCSVFilter>(this, "QRCSVFilter1")->Separator = ",";
  NewComponent<TQRHTMLFilter>(this, "QRHTMLFilter1");
  NewComponent<TQRCompositeReport>(this, "QRCompositeReport1");
  for (int n = 1; n <= QueryCount; ++n)
    NewComponent<TQuery>(this, ("Q" + std::to_string(n)).c_str())->SetUniDirectional(true);
  for (int n = 1; n <= DatabaseCount; ++n)
    NewComponent<TDatabase>(this, ("Database" + std::to_string(n)).c_str())->SetSessionName("Default");
  auto* report = NewComponent<TQuickRep>(this, "QuickRep1");
  report->SetParent(this);
  SetReport(report);
}

TA_ReportForm::~TA_ReportForm() {
  // The owned components go first, while the form is still whole.
  DestroyComponents();
}

TQuery* TA_ReportForm::Query(int n) const {
  if (n < 1 || n > QueryCount) return nullptr;
  return dynamic_cast<TQuery*>(FindComponent("Q" + std::to_string(n)));
}

TDatabase* TA_ReportForm::Database(int n) const {
  if (n < 1 || n > DatabaseCount) return nullptr;
  return dynamic_cast<TDatabase*>(FindComponent("Database" + std::to_string(n)));
}

void TA_ReportForm::SetReport(TQuickRep* report) {
  FReport = report;
}

TReportFormView* TA_ReportForm::SetView(TReportFormView* view) {
  TReportFormView* previous = FView;
  FView = view;
  return previous;
}

void TA_ReportForm::Notification(TComponent* component, TOperation operation) {
  TForm::Notification(component, operation);
  if (operation == opRemove && component == FReport) FReport = nullptr;
}

// ---------------------------------------------------------------------------
// Handlers: the view decides what activation, closing and the application's
// messages mean; without one the form lets everything pass.

void TA_ReportForm::FormActivate(TObject*) {
  if (FView) FView->FormActivated();
}

void TA_ReportForm::FormDeactivate(TObject*) {
  if (FView) FView->FormDeactivated();
}

void TA_ReportForm::FormClose(TObject*, TCloseAction&) {
  if (FView) FView->FormClosed();
}

void TA_ReportForm::FormCreate(TObject*) {
  if (FView) FView->FormCreated();
}

void TA_ReportForm::ApplicationEvents1Message(TMsg& msg, bool& handled) {
  if (FView) FView->ApplicationMessage(msg, handled);
}

// ---------------------------------------------------------------------------
// Placing, naming and deleting

AnsiString TA_ReportForm::FirstFreeName(const AnsiString& prefix) const {
  for (int n = 1;; ++n) {
    AnsiString name = prefix + std::to_string(n);
    if (!FindComponent(name)) return name;
  }
}

namespace {

TWinControl* BandLikeOf(TControl* control) {
  for (TControl* c = control; c; c = c->Parent())
    if (IsBandLike(c)) return static_cast<TWinControl*>(c);
  return nullptr;
}

// First settings of a new component of the kind, before it gets its place.
void InitialSettings(TA_ReportForm& form, TControl* c, int kind) {
  switch (kind) {
    case DesignKind::Label: {
      auto* l = static_cast<TQRLabel*>(c);
      l->SetAutoSize(false);
      l->SetTransparent(true);
      l->SetWidth(60);
      l->SetWordWrap(false);
      break;
    }
    case DesignKind::Memo: {
      auto* m = static_cast<TQRMemo*>(c);
      m->Lines()->Clear();
      m->Lines()->Add(m->Name());
      m->SetWidth(60);
      m->SetTransparent(true);
      break;
    }
    case DesignKind::Shape: {
      auto* s = static_cast<TQRShape*>(c);
      s->Pen()->SetWidth(2);
      s->SetHeight(25);
      break;
    }
    case DesignKind::Chart:
      c->SetBounds(c->Left(), c->Top(), 370, 200);
      break;
    case DesignKind::Barcode: {
      auto* b = static_cast<TQRBarcode*>(c);
      b->SetHeight(35);
      b->SetBarText("1234567890123");
      // A press on the barcode selects it in place of the hit test; not a
      // stored binding, so it is made anew for each placed barcode.
      b->OnMouseDown = [&form, b](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
        if (TReportFormView* view = form.View()) view->ControlPressed(b);
      };
      break;
    }
    case DesignKind::RichText:
    case DesignKind::DBRichText:
      c->Show();
      break;
    default:
      break;
  }
}

}  // namespace

TComponent* TA_ReportForm::CreateComponent(TControl* control, int kind, TPoint screenPoint) {
  const TDesignKindInfo* info = DesignKindInfo(kind);
  TWinControl* bandLike = BandLikeOf(control);
  if (!info || !bandLike) return nullptr;
  TWinControl* parent = info->OnBand ? bandLike : FReport;
  if (!parent) return nullptr;
  const TClassInfo& cls = FindClass(info->ClassName);
  std::unique_ptr<TComponent> made(cls.CreateComponent(this));
  auto* c = static_cast<TControl*>(made.get());
  c->SetName(FirstFreeName(info->NamePrefix));
  // A new label shows its name, as a control named while its caption still
  // equals its (empty) name takes the name as caption.
  if (auto* label = dynamic_cast<TQRLabel*>(c)) label->SetCaption(c->Name());
  c->SetParent(parent);
  if (info->OnBand) {
    const TPoint p = parent->ScreenToClient(screenPoint);
    c->SetBounds(p.X, p.Y, c->Width(), c->Height());
  }
  InitialSettings(*this, c, kind);
  if (kind == DesignKind::Chart) static_cast<TQRChart*>(c)->CreateInnerChart()->Hide();
  if (!info->OnBand && FReport) FReport->ArrangeBands();
  return made.release();
}

TComponent* TA_ReportForm::CreateComponent(TControl* control, int kind) {
  return CreateComponent(control, kind, TPoint{1, 1});
}

void TA_ReportForm::DeleteComponent(TComponent* component) {
  if (!component || dynamic_cast<TQuickRep*>(component)) return;
  if (dynamic_cast<TQRChart*>(component)) delete FindComponent(component->Name() + "_QRDBChart");
  delete component;  // its child controls go with it
}

AnsiString TA_ReportForm::ComponentAsText(TComponent* component) const {
  return component ? ComponentsToText({component}) : AnsiString();
}
