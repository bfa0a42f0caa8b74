// The command-line bar under the drawing: a few lines of history (prompts, the host's messages
// and Prompt texts), the waiting prompt, and a line for typed answers (points, keywords); Up and
// Down there bring back what was typed before.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qt {

class CommandBar final : public QWidget {
    Q_OBJECT
  public:
    explicit CommandBar(QWidget* parent = nullptr);

    // The waiting prompt ("" when none waits): shown beside the input line and kept in the
    // history.
    void ShowPrompt(const QString& prompt);
    void AddMessage(const QString& text);
    // Characters typed in the drawing go on in the input line.
    void Type(const QString& text);
    // Sends the input line's text as the answer, as Enter there does.
    void Submit();

    QPlainTextEdit* History() const { return history_; }
    QLabel* PromptLabel() const { return prompt_; }
    QLineEdit* Input() const { return input_; }
    // What was sent from the input line, oldest first.
    const QStringList& Typed() const { return typed_; }

  signals:
    void Submitted(const QString& text);
    void EscapePressed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Steps through what was typed: -1 older, +1 newer; past the newest the line is empty.
    void Recall(int step);

    QPlainTextEdit* history_;
    QLabel* prompt_;
    QLineEdit* input_;
    QStringList typed_;
    qsizetype recalled_ = 0;  // typed_.size() when nothing is recalled
};

}  // namespace qt
