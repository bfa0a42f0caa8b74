// The command-line bar's history, prompt and input line.
#include "ui/qt/command_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/qt/render/drawing_font.h"
#include "ui/qt/ui_texts.h"

namespace qt {
namespace {

// History shows three lines and keeps at most 500 blocks; at most 100 typed answers are kept for
// recall.
constexpr int kHistoryLines = 3;
constexpr int kHistoryKept = 500;
constexpr qsizetype kTypedKept = 100;

}  // namespace

CommandBar::CommandBar(QWidget* parent)
    : QWidget(parent),
      history_(new QPlainTextEdit(this)),
      prompt_(new QLabel(this)),
      input_(new QLineEdit(this)) {
    QFont font(JapaneseFontFamily());
    font.setPixelSize(13);
    setFont(font);
    history_->setReadOnly(true);
    history_->setFocusPolicy(Qt::NoFocus);
    history_->setMaximumBlockCount(kHistoryKept);
    history_->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int line = QFontMetrics(font).lineSpacing();
    // Three font lines plus both frames and a margin; with 16-pixel spacing and a 1-pixel frame,
    // 48 + 2 + 8 = 58 pixels.
    history_->setFixedHeight(line * kHistoryLines + 2 * history_->frameWidth() + 8);
    // The bar watches its own input line for Escape, Up, Down and some shortcut keys.
    input_->installEventFilter(this);
    ShowPrompt({});

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(prompt_);
    row->addWidget(input_, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->addWidget(history_);
    column->addLayout(row);

    connect(input_, &QLineEdit::returnPressed, this, &CommandBar::Submit);
}

void CommandBar::ShowPrompt(const QString& prompt) {
    // An empty prompt shows the idle prompt, drops any half-typed input and adds nothing to the
    // history.
    if (prompt.isEmpty()) {
        prompt_->setText(QString::fromUtf8(kCommandPrompt.data(), kCommandPrompt.size()));
        input_->clear();
        return;
    }
    // The label drops surrounding spaces, but the history keeps the prompt as given.
    prompt_->setText(prompt.trimmed());
    AddMessage(prompt);
}

void CommandBar::AddMessage(const QString& text) {
    history_->appendPlainText(text);
}

void CommandBar::Type(const QString& text) {
    // Focus moves to the input line first, so the text and later keys land there.
    input_->setFocus(Qt::OtherFocusReason);
    input_->insert(text);
}

void CommandBar::Submit() {
    const QString text = input_->text();
    input_->clear();
    // An empty line is still emitted but is neither echoed to the history nor stored.
    if (!text.isEmpty()) {
        AddMessage(prompt_->text() + " " + text);
        // A repeat of the latest entry is not stored twice.
        if (typed_.isEmpty() || typed_.back() != text) {
            typed_.push_back(text);
        }
        if (typed_.size() > kTypedKept) {
            typed_.removeFirst();
        }
    }
    // Recall restarts past the newest entry.
    recalled_ = typed_.size();
    emit Submitted(text);
}

void CommandBar::Recall(int step) {
    // Clamped to 0..size: with three entries and recalled_ at 3, Up gives 2 and shows the newest,
    // while Down stays at 3 and empties the line.
    recalled_ = std::clamp(recalled_ + step, qsizetype{0}, typed_.size());
    input_->setText(recalled_ < typed_.size() ? typed_.at(recalled_) : QString());
}

bool CommandBar::eventFilter(QObject* watched, QEvent* event) {
    // With nothing typed, the drawing window's Undo, Redo and Delete keys are for the drawing,
    // not for the empty input line.
    if (watched == input_ && event->type() == QEvent::ShortcutOverride &&
        input_->text().isEmpty()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Filtering the override keeps the line edit from claiming the key, so the window's
        // shortcut runs instead.
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->key() == Qt::Key_Delete || key->keyCombination() == (Qt::CTRL | Qt::Key_Y)) {
            return true;
        }
    }
    if (watched != input_ || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
            input_->clear();
            recalled_ = typed_.size();
            emit EscapePressed();
            return true;
        case Qt::Key_Up:
            Recall(-1);
            return true;
        case Qt::Key_Down:
            Recall(+1);
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

}  // namespace qt
