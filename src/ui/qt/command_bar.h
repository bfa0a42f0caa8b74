// The command-line bar under the drawing: a few lines of history (prompts, the host's messages
// and Prompt texts), the waiting prompt, and a line for typed answers (points, keywords).
#pragma once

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

  signals:
    void Submitted(const QString& text);
    void EscapePressed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPlainTextEdit* history_;
    QLabel* prompt_;
    QLineEdit* input_;
};

}  // namespace qt
