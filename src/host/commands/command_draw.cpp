// LINE and PLINE: each segment goes into the drawing as its point is given, so that Esc keeps what
// was drawn, as in the CAD program; U takes the last segment back, C closes the figure.
#include "host/commands/commands.h"

namespace host {
namespace {

using namespace detail;

constexpr const char* kNextPoint = "次の点を指定 または [元に戻す(U)]: ";
constexpr const char* kNextPointOrClose = "次の点を指定 または [閉じる(C)/元に戻す(U)]: ";

// One class serves LINE and PLINE. points_ holds every point given. For LINE, each point after the
// first adds a line entity, and its id goes to lines_. For PLINE, one polyline entity is created
// at the second point and then grows by one vertex for each later point.
class Draw : public Command {
  public:
    Draw(Editor& editor, bool polyline) : editor_(editor), polyline_(polyline) {}

    InputRequest Request() const override {
        if (points_.empty()) {
            return {RequestKind::Point,
                    polyline_ ? "始点を指定: " : "1 点目を指定: ", std::nullopt};
        }
        // The last point is passed as the request's third field. The Close option is offered only
        // from the third point on.
        return {RequestKind::Point, CanClose() ? kNextPointOrClose : kNextPoint, points_.back()};
    }

    bool Accept(const CommandInput& input) override {
        const std::string* word = AsWord(input);
        if (word != nullptr) {
            // Enter ends the command. Undo is taken only once a point exists, and Close only when
            // CanClose holds. Any other word falls through and is tried as a point.
            if (word->empty()) {
                return true;
            }
            if (!points_.empty() && IsKeyword(*word, "Undo")) {
                TakeBack();
                return false;
            }
            if (CanClose() && IsKeyword(*word, "Close")) {
                Close();
                return true;
            }
        }
        const auto point = AsPoint(editor_, input);
        if (!point) {
            if (word != nullptr) {
                editor_.Message(kNotAPoint);  // the prompt asks again
                return false;
            }
            throw Unexpected(polyline_ ? "PLINE" : "LINE", input, "a point");
        }
        Add(*point);
        return false;
    }

  private:
    // Closing two points would only draw the segment back over itself.
    bool CanClose() const { return points_.size() >= 3; }

    ObjectId AddEntity(Geometry geometry) {
        Drawing& drawing = editor_.drawing();
        Entity entity;
        entity.layer = ToText(drawing.GetVariable("CLAYER"));
        entity.geometry = std::move(geometry);
        return drawing.AddEntity(drawing.ModelSpace(), std::move(entity));
    }

    static LwVertex Vertex(const Point3& p) {
        LwVertex vertex;
        vertex.x = p.x;
        vertex.y = p.y;
        return vertex;
    }

    // For LINE, the segment is added before the point is pushed, so points_.back() is still the
    // previous point. For PLINE, the first point is only stored. At the second point the entity is
    // made, and its elevation comes from the first point's z: points (0,0,5) and (1,0,7) give
    // elevation 5 with vertices (0,0) and (1,0).
    void Add(const Point3& point) {
        if (!points_.empty() && !polyline_) {
            lines_.push_back(AddEntity(LineData{points_.back(), point}));
        }
        points_.push_back(point);
        if (polyline_ && points_.size() == 2) {
            LwPolylineData polyline;
            polyline.vertices = {Vertex(points_[0]), Vertex(points_[1])};
            polyline.elevation = points_[0].z;
            polylineId_ = AddEntity(std::move(polyline));
        } else if (polyline_ && points_.size() > 2) {
            editor_.drawing().Modify(polylineId_, [&](Entity& entity) {
                std::get<LwPolylineData>(entity.geometry).vertices.push_back(Vertex(point));
            });
        }
        editor_.SetLastPoint(point);
    }

    // Accept calls this only when points_ is not empty. For LINE, taking back the first point
    // erases nothing, because lines_ is then empty.
    void TakeBack() {
        Drawing& drawing = editor_.drawing();
        points_.pop_back();
        if (!polyline_ && !lines_.empty()) {
            drawing.Erase(lines_.back());
            lines_.pop_back();
        } else if (polyline_ && polylineId_ != 0 && points_.size() < 2) {
            drawing.Erase(polylineId_);
            polylineId_ = 0;
        } else if (polyline_ && polylineId_ != 0) {
            drawing.Modify(polylineId_, [](Entity& entity) {
                std::get<LwPolylineData>(entity.geometry).vertices.pop_back();
            });
        }
        // When every point is taken back, the last point stays where it was.
        if (!points_.empty()) {
            editor_.SetLastPoint(points_.back());
        }
    }

    // PLINE only sets the closed flag and adds no vertex. LINE adds one more line entity, from the
    // last point back to the first.
    void Close() {
        if (polyline_) {
            editor_.drawing().Modify(polylineId_, [](Entity& entity) {
                std::get<LwPolylineData>(entity.geometry).closed = true;
            });
        } else {
            lines_.push_back(AddEntity(LineData{points_.back(), points_.front()}));
        }
        editor_.SetLastPoint(points_.front());
    }

    Editor& editor_;
    bool polyline_;
    std::vector<Point3> points_;
    std::vector<ObjectId> lines_;
    // 0 means no polyline entity exists yet.
    ObjectId polylineId_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeLine(Editor& editor) {
    return std::make_unique<Draw>(editor, false);
}

std::unique_ptr<Command> MakePolyline(Editor& editor) {
    return std::make_unique<Draw>(editor, true);
}

}  // namespace host
