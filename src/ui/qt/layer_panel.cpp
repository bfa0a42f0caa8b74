// The layer panel's rows and their on/off switches.
#include "ui/qt/layer_panel.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <cstdlib>

#include "host/model/sysvars.h"
#include "ui/qt/ui_texts.h"

namespace qt {
namespace {

// These are column indexes: the layer's name with its check box, and the mark for the current
// layer.
enum Column { kName, kCurrent };

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

LayerPanel::LayerPanel(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kName, QHeaderView::Stretch);
    header()->setSectionResizeMode(kCurrent, QHeaderView::ResizeToContents);
    // Only a change in the name column, which is where the check box sits, switches a layer.
    // Refresh blocks signals, so its own rewriting of rows never arrives here.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == kName) {
            Switch(item);
        }
    });
}

void LayerPanel::SetDrawing(std::shared_ptr<host::Drawing> drawing) {
    drawing_ = std::move(drawing);
    Refresh();
}

// This is a linear search on the name text, and the first row whose name matches is returned.
QTreeWidgetItem* LayerPanel::Row(const QString& layer) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(kName) == layer) {
            return topLevelItem(i);
        }
    }
    return nullptr;
}

void LayerPanel::Refresh() {
    // Blocking itemChanged while rows are rewritten keeps setCheckState from calling Switch.
    const QSignalBlocker quiet(this);
    if (!drawing_) {
        clear();
        return;
    }
    std::string current;
    // When CLAYER cannot be read, layer "0" is treated as current.
    try {
        current = host::ToText(drawing_->GetVariable("CLAYER"));
    } catch (const cad::AutomationError&) {
        current = "0";
    }
    const std::vector<host::LayerDef>& layers = drawing_->Layers();
    // Rows are reused by position, not by name: extra rows at the end are deleted and missing ones
    // are created below. For example, 5 rows and 3 layers leave rows 0 to 2, each rewritten with
    // its layer's name.
    while (topLevelItemCount() > static_cast<int>(layers.size())) {
        delete takeTopLevelItem(topLevelItemCount() - 1);
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        QTreeWidgetItem* row = topLevelItem(static_cast<int>(i));
        if (row == nullptr) {
            row = new QTreeWidgetItem(this);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        }
        const host::LayerDef& layer = layers[i];
        // The current layer is found by address, so the pointer FindLayer returns has to point
        // into the same vector that Layers returned.
        const bool isCurrent = drawing_->FindLayer(current) == &layer;
        row->setText(kName, QString::fromStdString(layer.name));
        // Only a negative colour shows as unchecked (off); zero and positive colours show as
        // checked.
        row->setCheckState(kName, layer.color >= 0 ? Qt::Checked : Qt::Unchecked);
        row->setText(kCurrent, isCurrent ? Text(kCurrentLayerMark) : QString());
        QFont font = row->font(kName);
        font.setBold(isCurrent);
        row->setFont(kName, font);
    }
}

void LayerPanel::Switch(QTreeWidgetItem* item) {
    if (!drawing_) {
        return;
    }
    const bool on = item->checkState(kName) == Qt::Checked;
    try {
        // A layer is off while its colour is negative, as the drawing file keeps it.
        drawing_->ModifyLayer(item->text(kName).toStdString(), [on](host::LayerDef& layer) {
            // Zero cannot carry a sign, so it becomes 7. For example, turning off colour 3 stores
            // -3 and turning it on again stores 3, while turning off colour 0 stores -7.
            const int colour = layer.color == 0 ? 7 : std::abs(layer.color);
            layer.color = on ? colour : -colour;
        });
    } catch (const cad::AutomationError&) {
        // The layer went away meanwhile; the rows show what is there.
    }
    // The rows are rewritten from the drawing, so when the switch failed, the check box goes back
    // to what the drawing holds.
    Refresh();
    emit LayerSwitched();
}

}  // namespace qt
