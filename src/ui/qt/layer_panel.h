// The layer panel docked beside the drawing: every layer of the drawing with a check box that
// turns it on or off, the current layer marked. A layer turned off is neither drawn nor picked.
#pragma once

#include <QTreeWidget>
#include <memory>

#include "host/model/drawing.h"

namespace qt {

class LayerPanel final : public QTreeWidget {
    Q_OBJECT
  public:
    explicit LayerPanel(QWidget* parent = nullptr);

    void SetDrawing(std::shared_ptr<host::Drawing> drawing);
    // Shows the layers as the drawing has them now.
    void Refresh();
    // The layer's row, nullptr for none.
    QTreeWidgetItem* Row(const QString& layer) const;

  signals:
    void LayerSwitched();

  private:
    void Switch(QTreeWidgetItem* item);

    std::shared_ptr<host::Drawing> drawing_;
};

}  // namespace qt
