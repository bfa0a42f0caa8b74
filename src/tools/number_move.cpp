// Number move.
#include "tools/number_move.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "annotate/target.h"
#include "cad/command_line_text.h"
#include "cad/document_helpers.h"
#include "cad/guards.h"
#include "cad/operation_frame.h"
#include "cad/wait.h"
#include "geom/geometry.h"

namespace tools {

namespace {

struct SelectedMark {
    cad::Point3 centre;
    double radius = 0.0;
};

// The circle of a selection of exactly one single-line text and one circle, in either order.
// An error while selecting or reading counts as no such selection.
std::optional<SelectedMark> MarkOnScreen(cad::SelectionSet& set) {
    try {
        set.SelectOnScreen(cad::GroupData{{0}, {std::string("TEXT,CIRCLE")}});
        if (set.Count() != 2) {
            return std::nullopt;
        }
        const auto first = set.Item(0);
        const auto second = set.Item(1);
        const std::string firstName = first->EntityName();
        const std::string secondName = second->EntityName();
        std::shared_ptr<cad::Entity> circle;
        if (firstName == "AcDbText" && secondName == "AcDbCircle") {
            circle = second;
        } else if (firstName == "AcDbCircle" && secondName == "AcDbText") {
            circle = first;
        } else {
            return std::nullopt;
        }
        const auto read = cad::As<cad::Circle>(circle);
        return SelectedMark{read->Center(), read->Radius()};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string WithoutDoubleQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

// Sets the leader's arrow size and block for the leader, and the drawing's own back on every way
// out; a failure while setting back after another error is swallowed.
class LeaderDimensionVariables {
  public:
    LeaderDimensionVariables(cad::Document& document, double savedSize, std::string savedBlock)
        : document_(document), savedSize_(savedSize), savedBlock_(std::move(savedBlock)) {}
    LeaderDimensionVariables(const LeaderDimensionVariables&) = delete;
    LeaderDimensionVariables& operator=(const LeaderDimensionVariables&) = delete;
    ~LeaderDimensionVariables() {
        try {
            Restore();
        } catch (const std::exception&) {
            // An error is already on its way; it is the one to report.
        }
    }

    void Set(double arrowSize) {
        sizeChanged_ = true;
        document_.SetVariable("DIMASZ", arrowSize);
        blockChanged_ = true;
        document_.SetVariable("DIMLDRBLK", std::string("."));  // the default arrowhead
    }

    void Restore() {
        if (std::exchange(sizeChanged_, false)) {
            document_.SetVariable("DIMASZ", savedSize_);
        }
        if (std::exchange(blockChanged_, false)) {
            document_.SetVariable("DIMLDRBLK", savedBlock_);
        }
    }

  private:
    cad::Document& document_;
    double savedSize_;
    std::string savedBlock_;
    bool sizeChanged_ = false;
    bool blockChanged_ = false;
};

void TieToOldPlace(cad::CadSession& session, cad::Palette& palette, cad::Document& document,
                   const SelectedMark& mark) {
    document.SendCommand(MoveCommandLine(mark.centre));
    cad::WaitForQuiescent(*session.CadApp, palette, kQuiescentPollMilliseconds);

    const geom::TAcadPoint moved =
        annotate::ToAcadPoint(cad::VariantToPoint(document.GetVariable("LASTPOINT")));
    const double savedSize = cad::VariantToDouble(document.GetVariable("DIMASZ"));
    std::string savedBlock =
        WithoutDoubleQuotes(cad::VariantToString(document.GetVariable("DIMLDRBLK")));
    if (savedBlock.empty()) {
        savedBlock = ".";
    }
    const double dimScale = cad::VariantToDouble(document.GetVariable("DIMSCALE"));

    const geom::TAcadPoint old = annotate::ToAcadPoint(mark.centre);
    const double towardsOld = static_cast<double>(geom::PointAngle(moved, old));
    const cad::Point3 edge = annotate::ToPoint3(geom::PolarPoint(moved, towardsOld, mark.radius));

    if (!palette.LeaderArrow()) {
        const auto line = document.ModelSpace()->AddLine(mark.centre, edge);
        line->Update();
        return;
    }
    const double arrowSize = palette.ArrowSize();
    if (dimScale == 0.0) {
        throw std::domain_error("Floating point division by zero");
    }
    LeaderDimensionVariables variables(document, savedSize, std::move(savedBlock));
    // DIMASZ is scaled by DIMSCALE when drawn; the arrow is to have the typed size.
    variables.Set(arrowSize / dimScale);
    document.SendCommand(LeaderCommandLine(mark.centre, edge));
    cad::WaitForQuiescent(*session.CadApp, palette, kQuiescentPollMilliseconds);
    variables.Restore();
}

void MoveNumberMark(cad::CadSession& session, cad::Palette& palette, cad::Document& document) {
    cad::SelectionSetGuard set = cad::NewTempSelectionSet(document);
    set->Clear();
    const std::optional<SelectedMark> mark = MarkOnScreen(*set);
    set.Delete();
    if (mark) {
        TieToOldPlace(session, palette, document, *mark);
    }
}

}  // namespace

std::string MoveCommandLine(const cad::Point3& oldCentre) {
    return "MOVE\rPRE\r\r" + cad::CommandLineNumber(oldCentre.x, 3) + "," +
           cad::CommandLineNumber(oldCentre.y, 3) + "," + cad::CommandLineNumber(oldCentre.z, 3) +
           "\r";
}

std::string LeaderCommandLine(const cad::Point3& oldCentre, const cad::Point3& edge) {
    return "_LEADER " + cad::CommandLineNumber(oldCentre.x, 4) + "," +
           cad::CommandLineNumber(oldCentre.y, 4) + " " + cad::CommandLineNumber(edge.x, 4) + "," +
           cad::CommandLineNumber(edge.y, 4) + "\r\r\r" + "N ";
}

void Button5Click(cad::CadSession& session, cad::Palette& palette) {
    // The selection's own errors are caught where they may happen; making and deleting the set
    // and everything after the selection reach the error box, so all of it runs as the frame's
    // unprotected rest.
    cad::CadOperationFrame(
        session, palette, cad::kButton5ClickFrame, {},
        [&](cad::Document& document) { MoveNumberMark(session, palette, document); });
}

}  // namespace tools
