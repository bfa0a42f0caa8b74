// An up-down control: two small arrow buttons beside the edit they step, as the palette's
// up-downs are. It keeps no value; each click asks for one step and the model decides.
#pragma once

#include <QWidget>

class QToolButton;

namespace qt {

class UpDown final : public QWidget {
    Q_OBJECT
  public:
    explicit UpDown(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

  signals:
    // +1 for the upper arrow, -1 for the lower; repeated while an arrow is held.
    void Stepped(int delta);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace qt
