// The palette window: widgets from the control table, the user's actions to the model, the
// model's changes back to the widgets.
#include "ui/qt/palette_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "app/number_text.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/render/drawing_font.h"
#include "ui/qt/ui_texts.h"
#include "ui/qt/up_down.h"

namespace qt {
namespace {

using app::ControlKind;

// Four tabs do not fit the designed 185 pixels with the style's default tab padding.
constexpr char kTabStyle[] =
    "QTabBar::tab{padding:2px 3px;min-width:0;border:1px solid #a0a0a0;border-bottom:none;"
    "background:#e2e2e2;margin-right:1px}"
    "QTabBar::tab:selected{background:palette(window)}";
// The designed places put a group's first row 16 to 20 pixels down, inside a frame that starts
// at the middle of the caption; the style's own frame starts below the caption.
constexpr char kGroupStyle[] =
    "QGroupBox{border:1px solid #a0a0a0;border-radius:2px;margin-top:6px}"
    "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;left:6px;"
    "padding:0 2px}"
    // The designed widths leave the indicator little room before the caption.
    "QCheckBox,QRadioButton{spacing:2px}";
// The designed edits are a few pixels narrower than the style's margins need for their text.
constexpr int kEditTextMargin = -2;
constexpr int kEditInnerMargin = 2;  // QLineEdit's own, inside the text margins
// A font narrowed further than this would no longer read as the palette's.
constexpr int kNarrowestEditFont = 60;
// Where a radio group's first item starts below its caption.
constexpr int kRadioGroupTop = 14;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont ControlFont(app::FontStyle style, const QFont& base) {
    QFont font = base;
    if (style == app::FontStyle::Bold13 || style == app::FontStyle::Bold16) {
        font.setPixelSize(style == app::FontStyle::Bold13 ? 13 : 16);
        font.setBold(true);
    }
    return font;
}

// The designed place; a missing size takes the widget's own.
void Place(QWidget* widget, const app::Place& place) {
    const QSize hint = widget->sizeHint();
    widget->setGeometry(place.x, place.y, place.width > 0 ? place.width : hint.width(),
                        place.height > 0 ? place.height : hint.height());
}

// The width a line edit gives its text before it scrolls it: the style's contents less the text
// margins and the two pixels QLineEdit keeps on each side.
int TextRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    return contents.marginsRemoved(edit.textMargins()).width() - 2 * kEditInnerMargin;
}

// What a text takes in that room: its advance, a pixel for the cursor and the overhangs the edit
// reserves for the font's glyphs.
int TextNeed(const QFontMetrics& metrics, const QString& text) {
    return metrics.horizontalAdvance(text) + 1 + std::max(0, -metrics.minLeftBearing()) +
           std::max(0, -metrics.minRightBearing());
}

// IPAPGothic's half-width digits are wider than the design's font has them, so some designed
// fields would cut their own defaults: such a field takes its font narrowed just enough that it
// shows its default text whole.
void FitEditFont(QLineEdit* edit) {
    QFont font = edit->font();
    if (TextNeed(QFontMetrics(font), edit->text()) <= TextRoom(*edit)) {
        return;
    }
    for (int stretch = QFont::Unstretched - 1; stretch >= kNarrowestEditFont; --stretch) {
        font.setStretch(stretch);
        if (TextNeed(QFontMetrics(font), edit->text()) <= TextRoom(*edit)) {
            break;
        }
    }
    edit->setFont(font);
}

// A number field is an edit whose designed text is a number; the others hold names and lists.
bool IsNumberField(const app::Control& control) {
    try {
        app::ParseFieldNumber(control.spec->text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A red frame and a tip on a number field whose text is no number, so the user sees why an
// operation does nothing with it; the text itself is left as typed.
void MarkNumberField(QLineEdit* edit, const app::Control& control) {
    if (!IsNumberField(control)) {
        return;
    }
    bool number = true;
    try {
        app::ParseFieldNumber(edit->text().toStdString());
    } catch (const std::exception&) {
        number = false;
    }
    if (edit->property("notANumber").toBool() == !number) {
        return;
    }
    edit->setProperty("notANumber", !number);
    edit->setStyleSheet(number ? QString() : QStringLiteral("QLineEdit{border:2px solid #e00000}"));
    edit->setToolTip(number ? Text(control.spec->hint) : Text(qt::kNotANumberTip));
}

void SwitchImeOff(QLineEdit* edit) {
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
}

}  // namespace

PaletteWindow::PaletteWindow(QWidget* owner)
    // A tool window stays above its owner only: the program's own dialogs come above it.
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
}

// ---- Building ----

void PaletteWindow::Build(app::TForm1& form) {
    form_ = &form;
    QFont base(JapaneseFontFamily());
    base.setPixelSize(app::kForm.fontPixels);
    setFont(base);
    setWindowTitle(Text(app::kForm.caption));
    setWindowIcon(ProgramIcon(32, 32));
    setFixedSize(app::kForm.clientWidth, app::kForm.clientHeight);
    setStyleSheet(kGroupStyle);

    for (const app::Control& control : form.Controls()) {
        if (control.kind() == ControlKind::UpDown && !control.spec->associate.empty()) {
            upDownOfEdit_[std::string(control.spec->associate)] = std::string(control.name());
        }
    }
    for (const app::Control& control : form.Controls()) {
        QWidget* widget = Make(control);
        if (widget == nullptr) {
            continue;
        }
        widget->setObjectName(Text(control.name()));
        widgets_[std::string(control.name())] = widget;
        Connect(control, widget);
    }
    for (const app::Control& control : form.Controls()) {
        Mirror(control);
    }
    ActivePageChanged(form.ActivePage());
    move(form.Left(), form.Top());
}

QWidget* PaletteWindow::Make(const app::Control& control) {
    const app::ControlSpec& spec = *control.spec;
    const auto parentWidget = widgets_.find(spec.parent);
    QWidget* parent = parentWidget == widgets_.end() ? this : parentWidget->second;
    const QString text = Text(control.text);
    QWidget* widget = nullptr;

    switch (spec.kind) {
        case ControlKind::PageControl:
            pages_ = new QTabWidget(parent);
            pages_->setStyleSheet(kTabStyle);
            pages_->setUsesScrollButtons(false);
            widget = pages_;
            break;
        case ControlKind::TabSheet: {
            if (pages_ == nullptr) {
                return nullptr;
            }
            auto* page = new QWidget;
            pages_->addTab(page, text);
            pageNames_.emplace_back(spec.name);
            return page;  // the tab widget places its pages
        }
        case ControlKind::GroupBox:
            widget = new QGroupBox(text, parent);
            break;
        case ControlKind::RadioGroup: {
            auto* group = new QGroupBox(text, parent);
            auto& items = radioItems_[std::string(spec.name)];
            for (const std::string_view item : spec.items) {
                items.push_back(new QRadioButton(Text(item), group));
            }
            widget = group;
            break;
        }
        case ControlKind::Label:
            widget = new QLabel(text, parent);
            break;
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(text, parent);
            edit->setCursorPosition(0);
            edit->setTextMargins(kEditTextMargin, 0, kEditTextMargin, 0);
            edit->installEventFilter(this);
            widget = edit;
            break;
        }
        case ControlKind::UpDown:
            widget = new UpDown(parent);
            break;
        case ControlKind::Button:
            widget = new QPushButton(text, parent);
            // Enter presses the button that has the focus, as the palette's buttons do.
            static_cast<QPushButton*>(widget)->setAutoDefault(true);
            break;
        case ControlKind::SpeedButton: {
            auto* button = new QToolButton(parent);
            button->setAutoRaise(true);
            widget = button;
            break;
        }
        case ControlKind::CheckBox:
            widget = new QCheckBox(text, parent);
            break;
        case ControlKind::RadioButton:
            widget = new QRadioButton(text, parent);
            break;
        case ControlKind::Image: {
            auto* image = new QLabel(parent);
            image->setPixmap(ProgramIcon(spec.place.width, spec.place.height));
            widget = image;
            break;
        }
    }
    widget->setFont(ControlFont(spec.font, font()));
    if (!spec.hint.empty()) {
        widget->setToolTip(Text(spec.hint));
    }
    Place(widget, spec.place);
    if (spec.kind == ControlKind::RadioGroup) {
        // The items share the group's room below its caption, one row each.
        const auto& items = radioItems_[std::string(spec.name)];
        const int rows = static_cast<int>(items.size());
        const int room = widget->height() - kRadioGroupTop - 2;
        for (int i = 0; i < rows; ++i) {
            const int itemHeight = items[i]->sizeHint().height();
            const int top = kRadioGroupTop + room * i / rows + (room / rows - itemHeight) / 2;
            items[i]->setGeometry(6, top, widget->width() - 8, itemHeight);
        }
    }
    if (spec.kind == ControlKind::Edit && spec.visible && spec.place.width > 0) {
        FitEditFont(static_cast<QLineEdit*>(widget));
    }
    if (spec.imeOff) {
        SwitchImeOff(static_cast<QLineEdit*>(widget));
    }
    return widget;
}

void PaletteWindow::Connect(const app::Control& control, QWidget* widget) {
    const std::string name(control.name());
    switch (control.kind()) {
        case ControlKind::PageControl:
            connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
                if (index >= 0 && index < static_cast<int>(pageNames_.size())) {
                    Forward([&] { form_->SetActivePage(pageNames_[index]); });
                }
            });
            break;
        case ControlKind::Edit:
            connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, this,
                    [this, name, widget](const QString& text) {
                        Forward([&] { form_->SetText(name, text.toStdString()); });
                        MarkNumberField(static_cast<QLineEdit*>(widget), form_->Find(name));
                    });
            break;
        case ControlKind::UpDown:
            connect(static_cast<UpDown*>(widget), &UpDown::Stepped, this, [this, name](int delta) {
                Forward([&] { form_->SetPosition(name, form_->Find(name).position + delta); });
            });
            break;
        case ControlKind::Button:
            connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
                    [this, name] { Press(name); });
            break;
        case ControlKind::CheckBox:
            connect(
                static_cast<QCheckBox*>(widget), &QCheckBox::clicked, this,
                [this, name](bool checked) { Forward([&] { form_->SetChecked(name, checked); }); });
            break;
        case ControlKind::RadioButton:
            connect(static_cast<QRadioButton*>(widget), &QRadioButton::clicked, this,
                    [this, name] { Forward([&] { form_->SetChecked(name, true); }); });
            break;
        case ControlKind::RadioGroup: {
            const auto& items = radioItems_[name];
            for (int i = 0; i < static_cast<int>(items.size()); ++i) {
                connect(items[i], &QRadioButton::clicked, this,
                        [this, name, i] { Forward([&] { form_->SetItemIndex(name, i); }); });
            }
            break;
        }
        default:
            break;
    }
}

// ---- The model's state on the widgets ----

void PaletteWindow::Mirror(const app::Control& control) {
    QWidget* widget = ControlWidget(control.name());
    if (widget == nullptr) {
        return;
    }
    const QSignalBlocker quiet(widget);
    const QString text = Text(control.text);
    switch (control.kind()) {
        case ControlKind::PageControl:
            return;
        case ControlKind::TabSheet: {
            const int index = pages_->indexOf(widget);
            pages_->setTabText(index, text);
            pages_->setTabEnabled(index, control.enabled);
            return;  // the tab widget shows and hides its pages
        }
        case ControlKind::GroupBox:
            static_cast<QGroupBox*>(widget)->setTitle(text);
            break;
        case ControlKind::RadioGroup: {
            static_cast<QGroupBox*>(widget)->setTitle(text);
            const auto& items = radioItems_[std::string(control.name())];
            for (int i = 0; i < static_cast<int>(items.size()); ++i) {
                const QSignalBlocker quietItem(items[i]);
                items[i]->setAutoExclusive(false);
                items[i]->setChecked(i == control.itemIndex);
                items[i]->setAutoExclusive(true);
            }
            break;
        }
        case ControlKind::Label:
            static_cast<QLabel*>(widget)->setText(text);
            if (control.spec->place.width == 0) {
                widget->adjustSize();
            }
            break;
        case ControlKind::Edit: {
            auto* edit = static_cast<QLineEdit*>(widget);
            if (edit->text() != text) {
                edit->setText(text);
                if (!edit->hasFocus()) {
                    edit->setCursorPosition(0);  // shows the text's start, as the design does
                }
            }
            MarkNumberField(edit, control);
            if (edit->isReadOnly() != control.readOnly) {
                edit->setReadOnly(control.readOnly);
                if (control.spec->imeOff) {
                    SwitchImeOff(edit);  // setReadOnly switches the input method back on
                }
            }
            break;
        }
        case ControlKind::Button:
            static_cast<QPushButton*>(widget)->setText(text);
            break;
        case ControlKind::CheckBox:
            static_cast<QCheckBox*>(widget)->setText(text);
            static_cast<QCheckBox*>(widget)->setChecked(control.checked);
            break;
        case ControlKind::RadioButton: {
            auto* radio = static_cast<QRadioButton*>(widget);
            radio->setText(text);
            // An exclusive radio button refuses to be unchecked; the model checks another one
            // right after, so exclusivity is set aside for the moment.
            radio->setAutoExclusive(false);
            radio->setChecked(control.checked);
            radio->setAutoExclusive(true);
            break;
        }
        case ControlKind::UpDown:
        case ControlKind::SpeedButton:
        case ControlKind::Image:
            break;
    }
    widget->setEnabled(control.enabled);
    widget->setVisible(control.visible);
}

QWidget* PaletteWindow::ControlWidget(std::string_view name) const {
    const auto found = widgets_.find(name);
    return found == widgets_.end() ? nullptr : found->second;
}

QRadioButton* PaletteWindow::RadioItem(std::string_view group, int index) const {
    const auto found = radioItems_.find(group);
    if (found == radioItems_.end() || index < 0 ||
        index >= static_cast<int>(found->second.size())) {
        return nullptr;
    }
    return found->second[index];
}

// ---- The user's actions ----

void PaletteWindow::Forward(const std::function<void()>& action) {
    if (form_ == nullptr) {
        return;
    }
    try {
        action();
    } catch (const std::exception& e) {
        form_->ShowDefaultError(e.what());
    }
}

void PaletteWindow::Press(const std::string& button) {
    ++operations_;
    Forward([&] { form_->Press(button); });
    --operations_;
    emit OperationFinished();
}

bool PaletteWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr || form_ == nullptr || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::string name = edit->objectName().toStdString();
    // The arrow keys step the edit's up-down, as its arrows do.
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        const auto upDown = upDownOfEdit_.find(name);
        if (upDown != upDownOfEdit_.end() && form_->Find(upDown->second).enabled) {
            const int delta = key->key() == Qt::Key_Up ? 1 : -1;
            Forward([&] {
                form_->SetPosition(upDown->second, form_->Find(upDown->second).position + delta);
            });
            return true;
        }
    }
    if (key->key() == Qt::Key_Escape) {
        emit EscapePressed();
        return true;
    }
    const QList<uint> characters = key->text().toUcs4();
    if (characters.isEmpty() || form_->Find(name).spec->onKeyPress.empty() || !edit->isEnabled() ||
        edit->isReadOnly()) {
        return QWidget::eventFilter(watched, event);
    }
    bool passed = true;
    Forward([&] { passed = form_->KeyPress(name, static_cast<char32_t>(characters.front())); });
    return !passed;  // a swallowed key never reaches the edit
}

void PaletteWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit EscapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PaletteWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (form_ != nullptr && isVisible()) {
        form_->SetWindowPosition(x(), y());
    }
}

void PaletteWindow::closeEvent(QCloseEvent* event) {
    if (closeHandler_ && !closeHandler_()) {
        event->ignore();
        return;
    }
    event->accept();
}

// ---- app::PaletteView ----

void PaletteWindow::ShowErrorBox(const std::string& caption, const std::string& text) {
    if (boxLines_ != nullptr) {
        boxLines_->ShowErrorBox(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, this);
    box.exec();
}

void PaletteWindow::ShowMessageBox(const std::string& caption, const std::string& text) {
    if (boxLines_ != nullptr) {
        boxLines_->ShowMessageBox(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, this);
    box.exec();
}

void PaletteWindow::ProcessEvents() {
    QCoreApplication::processEvents();
}

void PaletteWindow::Sleep(int milliseconds) {
    QEventLoop wait;
    QTimer::singleShot(std::max(0, milliseconds), &wait, &QEventLoop::quit);
    wait.exec();
}

void PaletteWindow::FocusControl(std::string_view name) {
    if (QWidget* widget = ControlWidget(name)) {
        // As the palette's edits select their text when they take the focus.
        widget->setFocus(Qt::TabFocusReason);
    }
}

void PaletteWindow::ControlChanged(const app::Control& control) {
    Mirror(control);
}

void PaletteWindow::ActivePageChanged(std::string_view page) {
    const auto found = std::find(pageNames_.begin(), pageNames_.end(), page);
    if (pages_ != nullptr && found != pageNames_.end()) {
        const QSignalBlocker quiet(pages_);
        pages_->setCurrentIndex(static_cast<int>(found - pageNames_.begin()));
    }
}

void PaletteWindow::WindowMoved(int left, int top) {
    move(left, top);
}

app::PixelSize PaletteWindow::Screen() const {
    const QScreen* shown = screen();
    if (shown == nullptr) {
        return {app::kForm.clientWidth, app::kForm.clientHeight};
    }
    const QRect area = shown->availableGeometry();
    return {area.width(), area.height()};
}

app::PixelSize PaletteWindow::WindowSize() const {
    const QRect frame = frameGeometry();
    return {frame.width(), frame.height()};
}

}  // namespace qt
