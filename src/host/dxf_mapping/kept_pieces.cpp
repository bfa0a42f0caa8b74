// The drawn pieces of kept records, read by type.
#include "host/dxf_mapping/kept_pieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "dxf/group_code.h"
#include "host/model/geometry.h"
#include "host/model/text_extents.h"

namespace dxf_mapping::detail {
namespace {

using host::DrawnPiece;
using host::LwVertex;
using host::Vec2;
using host::Xform;

// kDegree turns degrees into radians when multiplied by them.
constexpr double kPi = host::kPi;
constexpr double kDegree = kPi / 180.0;
// Chords per full turn of a flattened curve, as the boundary finder cuts arcs.
constexpr int kChordsPerTurn = 64;
// Upper bound on the samples of one spline: n * 8 samples are asked for, so a spline with more
// than 128 control points is still drawn with at most 1025 points.
constexpr int kMostSplineSamples = 1024;

// The tags of a record's own data: ahead of its extended data and of an embedded object, whose
// 10 is a direction, not a place.
class Fields {
  public:
    // The own fields end at the extended data, or earlier at the first 101 tag ahead of it, which
    // opens an embedded object; every reader below sees only tags before end_.
    explicit Fields(const dxf::TagGroup& group) : tags_(group.tags), end_(group.XDataStart()) {
        for (std::size_t i = 0; i < end_; ++i) {
            if (tags_[i].Code() == 101) {
                end_ = i;
                break;
            }
        }
    }

    std::size_t size() const { return end_; }
    // An index past the own fields gives -1, a code no tag carries, so Cursor::At fails there
    // instead of reading into extended data.
    int Code(std::size_t i) const { return i < end_ ? tags_[i].Code() : -1; }
    // Unlike Code, no bound is checked: i must lie below size().
    const dxf::Tag& Tag(std::size_t i) const { return tags_[i]; }

    // A value that does not read marks the record: its pieces are not drawn.
    std::optional<double> Real(std::size_t i) const {
        // Asking past the end gives nothing without marking; a tag within the fields whose value
        // is missing or not finite marks the record Bad.
        const auto value = i < end_ ? tags_[i].Double() : std::nullopt;
        if (value && std::isfinite(*value)) {
            return value;
        }
        // bad_ is sticky: once set by any read it stays set for the life of this Fields.
        bad_ = bad_ || i < end_;
        return std::nullopt;
    }
    bool Bad() const { return bad_; }
    // The first tag with the code at or after `from`, searched only among the own fields.
    std::optional<std::size_t> Find(int code, std::size_t from = 0) const {
        for (std::size_t i = from; i < end_; ++i) {
            if (tags_[i].Code() == code) {
                return i;
            }
        }
        return std::nullopt;
    }
    // Only the first tag of the code counts. A missing tag gives the fallback unmarked; a present
    // one that does not read gives the fallback and marks the record Bad.
    double Get(int code, double fallback) const {
        const auto at = Find(code);
        const auto value = at ? Real(*at) : std::nullopt;
        return value ? *value : fallback;
    }
    // As Get, for an integer: a tag that is present but does not read as one marks the record Bad.
    std::int64_t Int(int code, std::int64_t fallback) const {
        const auto at = Find(code);
        const auto value = at ? tags_[*at].Int() : std::nullopt;
        bad_ = bad_ || (at && !value);
        return value ? *value : fallback;
    }
    // Reads x, y and z from code, code + 10 and code + 20 (10, 20, 30 for code 10), each falling
    // back on its own.
    cad::Point3 Point(int code, const cad::Point3& fallback) const {
        return {Get(code, fallback.x), Get(code + 10, fallback.y), Get(code + 20, fallback.z)};
    }
    // The raw value, neither trimmed nor decoded; callers do that.
    std::optional<std::string_view> Text(int code) const {
        const auto at = Find(code);
        return at ? std::optional<std::string_view>(tags_[*at].Value()) : std::nullopt;
    }

  private:
    // A reference to the group's tags: a Fields must not outlive the group it was made from.
    const std::vector<dxf::Tag>& tags_;
    std::size_t end_;
    // mutable so that the const readers can still mark the record.
    mutable bool bad_ = false;
};

// Reads tags in the order a record's structure lays them out; a tag out of place stops nothing
// but yields no value.
class Cursor {
  public:
    // Cursor starts at index `at` and moves only forward, one tag for each value taken.
    Cursor(const Fields& fields, std::size_t at) : fields_(fields), at_(at) {}

    bool At(int code) const { return fields_.Code(at_) == code; }
    // The cursor advances only when the next tag has the code; a matching tag that does not read
    // is still consumed, and Fields::Real marks the record Bad.
    std::optional<double> Take(int code) {
        if (!At(code)) {
            return std::nullopt;
        }
        return fields_.Real(at_++);
    }
    double TakeOr(int code, double fallback) { return Take(code).value_or(fallback); }
    // A count, kept within what the record can hold so that a wild number runs no long loop.
    std::size_t Count(int code) {
        // A count of 1e9 in a record of 40 tags gives 40; zero, negative, missing or unreadable
        // counts give 0.
        const double value = TakeOr(code, 0.0);
        const double most = static_cast<double>(fields_.size());
        return value > 0.0 ? static_cast<std::size_t>(std::min(value, most)) : 0;
    }
    // Takes x at code and y at code + 10 and skips a z at code + 20 when one follows; if x or y is
    // missing or does not read, nothing is returned though the matching tags are still consumed.
    std::optional<Vec2> TakePoint(int code) {
        const auto x = Take(code);
        const auto y = Take(code + 10);
        if (At(code + 20)) {
            ++at_;
        }
        if (!x || !y) {
            return std::nullopt;
        }
        return Vec2{*x, *y};
    }
    // Skips a run of tags with the code, e.g. the 330 handles at the end of a hatch path.
    void SkipWhile(int code) {
        while (At(code)) {
            ++at_;
        }
    }

  private:
    const Fields& fields_;
    std::size_t at_;
};

bool Finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The point at `angle` radians, counter-clockwise from +x, at `radius` from center.
Vec2 Polar(Vec2 center, double radius, double angle) {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// A path being built in an entity's own coordinates and mapped to the world when done.
class PathBuilder {
  public:
    // A point or bulge that is not finite is dropped without a trace, so a piece can end with
    // fewer vertices than were added; callers that need exactly four check the count.
    void Add(Vec2 p, double bulge = 0.0) {
        if (Finite(p) && std::isfinite(bulge)) {
            vertices_.push_back({p.x, p.y, bulge});
        }
    }
    // An arc from start over a signed sweep (negative: clockwise): its start vertex with the
    // bulge, halved when it is a whole turn.
    void AddArc(Vec2 center, double radius, double start, double sweep) {
        // A radius that is zero, negative, NaN or infinite, or a zero sweep, adds nothing.
        if (!(radius > 0.0) || !std::isfinite(radius) || sweep == 0.0) {
            return;
        }
        // A vertex's bulge is the tangent of a quarter of its sweep: a quarter turn gives
        // tan(π/8), about 0.414. A whole turn would need tan(π/2), which is not finite and would
        // be dropped by Add, so a sweep over 270° is split into two vertices; a full circle gives
        // two vertices with bulge 1.
        const int halves = std::fabs(sweep) > kPi * 1.5 ? 2 : 1;
        const double step = sweep / halves;
        for (int i = 0; i < halves; ++i) {
            Add(Polar(center, radius, start + step * i), std::tan(step / 4.0));
        }
    }
    // A curve's points from t0 to t1 (the end left to the next piece).
    void AddCurve(const std::function<Vec2(double)>& at, double t0, double t1, int chords) {
        // Points from t0 up to but not including t1: 4 chords over 0..π give t = 0, π/4, π/2 and
        // 3π/4.
        for (int i = 0; i < chords; ++i) {
            Add(at(t0 + (t1 - t0) * i / chords));
        }
    }
    bool Empty() const { return vertices_.empty(); }
    const std::vector<LwVertex>& Vertices() const { return vertices_; }

    // Mapped through the object coordinate system; a mirror turns every bulge round.
    DrawnPiece Take(const Xform& toWorld, bool closed, bool box = false) {
        DrawnPiece piece;
        piece.closed = closed;
        piece.box = box;
        for (const LwVertex& v : vertices_) {
            const Vec2 p = toWorld.Apply(Vec2{v.x, v.y});
            // A mirroring transform turns arcs the other way round, so each bulge changes sign.
            piece.vertices.push_back({p.x, p.y, toWorld.Mirrors() ? -v.bulge : v.bulge});
        }
        vertices_.clear();
        return piece;
    }

  private:
    std::vector<LwVertex> vertices_;
};

// Chords in proportion to the sweep, at least 1 and at most 64: a quarter turn gives ceil(0.25 *
// 64) = 16.
int ChordsFor(double sweep) {
    return std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (2.0 * kPi) * kChordsPerTurn)),
                      1, kChordsPerTurn);
}

// A B-spline (rational when weights are given) sampled along its knot range; none when its
// knots do not fit its control points.
struct SplineDef {
    // Degree: at least 1 is used even when this holds less.
    int degree = 3;
    // The knot count must be the control count plus degree plus one, in order, or the spline gives
    // no points.
    std::vector<double> knots;
    std::vector<cad::Point3> controls;
    // Used only when there is exactly one weight per control point; any other count makes the
    // spline non-rational.
    std::vector<double> weights;
};

// Each sample is found by de Boor's algorithm in homogeneous coordinates (x·w, y·w, w) and then
// divided by its weight; z of the control points is not used.
std::vector<Vec2> SplinePoints(const SplineDef& spline) {
    const std::size_t n = spline.controls.size();
    const auto p = static_cast<std::size_t>(std::max(spline.degree, 1));
    const auto& u = spline.knots;
    // Refuses a spline with no more controls than its degree, a wrong knot count, unsorted knots
    // or an empty domain u[p]..u[n]: degree 3 with 4 controls needs 8 knots and runs over
    // u[3]..u[4].
    if (n <= p || u.size() != n + p + 1 || !std::is_sorted(u.begin(), u.end()) || !(u[p] < u[n])) {
        return {};
    }
    const bool rational = spline.weights.size() == n;
    // Eight samples per control point, kept between 16 and 1024: 4 control points give 32, so 33
    // points counting both ends.
    const int samples = static_cast<int>(
        std::clamp<std::size_t>(n * 8, 16, static_cast<std::size_t>(kMostSplineSamples)));
    std::vector<Vec2> out;
    std::vector<std::array<double, 3>> d(p + 1);
    for (int k = 0; k <= samples; ++k) {
        const double t = u[p] + (u[n] - u[p]) * k / samples;
        // The knot span holding t, limited to p..n-1 so that t = u[n] at the last sample uses the
        // last span instead of running past it.
        const auto above = std::upper_bound(u.begin() + static_cast<std::ptrdiff_t>(p),
                                            u.begin() + static_cast<std::ptrdiff_t>(n), t);
        const std::size_t span =
            std::clamp<std::size_t>(static_cast<std::size_t>(above - u.begin()) - 1, p, n - 1);
        for (std::size_t j = 0; j <= p; ++j) {
            const cad::Point3& c = spline.controls[span - p + j];
            const double w =
                rational && spline.weights[span - p + j] > 0.0 ? spline.weights[span - p + j] : 1.0;
            d[j] = {c.x * w, c.y * w, w};
        }
        for (std::size_t r = 1; r <= p; ++r) {
            // j runs down so that d[j - 1] still holds the previous level when d[j] is replaced; r
            // starts at 1, so the unsigned j >= r stops before wrapping.
            for (std::size_t j = p; j >= r; --j) {
                const double low = u[j + span - p];
                const double high = u[j + 1 + span - r];
                // A knot interval of zero length gives alpha 0 and keeps the lower point.
                const double alpha = high > low ? (t - low) / (high - low) : 0.0;
                for (int c = 0; c < 3; ++c) {
                    d[j][static_cast<std::size_t>(c)] =
                        (1.0 - alpha) * d[j - 1][static_cast<std::size_t>(c)] +
                        alpha * d[j][static_cast<std::size_t>(c)];
                }
            }
        }
        // A sample whose weight comes out zero is left out rather than divided by it.
        if (d[p][2] != 0.0) {
            out.push_back({d[p][0] / d[p][2], d[p][1] / d[p][2]});
        }
    }
    return out;
}

// The extrusion direction, +Z when the record gives none.
cad::Point3 Normal(const Fields& f) {
    return f.Point(210, {0.0, 0.0, 1.0});
}

// A multiline text's visible lines: formatting codes dropped, \P breaking lines.
std::vector<std::string> MTextLines(const std::string& raw) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '{' || c == '}') {
            continue;
        }
        // A backslash that ends the string is kept as it is.
        if (c != '\\' || i + 1 >= raw.size()) {
            lines.back() += c;
            continue;
        }
        const char code = raw[++i];
        if (code == 'P') {
            lines.emplace_back();
        } else if (code == '\\' || code == '{' || code == '}') {
            lines.back() += code;
        } else if (code == '~') {
            lines.back() += ' ';
        } else if (code == 'S') {
            // A stacked fraction takes about the room of its longer part.
            const std::size_t end = raw.find(';', i);
            const std::string stack =
                raw.substr(i + 1, end == std::string::npos ? end : end - i - 1);
            const std::size_t split = stack.find_first_of("/#^");
            if (split == std::string::npos) {
                lines.back() += stack;
            } else {
                const std::string over = stack.substr(0, split);
                const std::string under = stack.substr(split + 1);
                lines.back() += over.size() < under.size() ? under : over;
            }
            // A stack with no ';' takes the rest of the string.
            i = end == std::string::npos ? raw.size() : end;
        } else if (std::string_view("ACcFfHhQqTtWpa").find(code) != std::string_view::npos) {
            const std::size_t end = raw.find(';', i);
            i = end == std::string::npos ? raw.size() : end;
        }
        // Other codes (underline, overline, strike-through) take no room.
    }
    return lines;
}

// Draws one box for the text's room; the box is built from the insertion point and direction and
// is not mapped through the extrusion.
void ReadMText(const dxf::Document& document, const Fields& f, std::vector<DrawnPiece>& out) {
    std::string raw;
    for (std::size_t i = 0; i < f.size(); ++i) {
        // The 3 chunks come first in record order, then the 1 value, wherever it stands.
        if (f.Code(i) == 3) {
            raw += f.Tag(i).Value();
        }
    }
    if (const auto last = f.Text(1)) {
        raw += *last;
    }
    const std::vector<std::string> lines = MTextLines(document.Decode(raw));
    // The height falls back on 2.5 when 40 is missing.
    const double height = f.Get(40, 2.5);
    double widest = 0.0;
    for (const std::string& line : lines) {
        widest = std::max(widest, host::TextAdvance(line) * height);
    }
    const double frame = f.Get(41, 0.0);
    // The reference width in 41 when positive, else the widest line.
    const double width = frame > 0.0 ? frame : widest;
    // Line pitch is 5/3 of the height times the spacing factor in 44: height 3 gives 5 per line.
    const double pitch = height * 5.0 / 3.0 * f.Get(44, 1.0);
    // Height 3 with 3 lines gives tall = 3 + 2 * 5 = 13.
    const double tall = height + pitch * static_cast<double>(lines.size() - 1);
    // Attachment 1..9 runs across three columns from the top row down. attach % 3 picks the column
    // and attach / 3 the row: attachment 5 gives attach 4, so left = -width / 2 and bottom = -tall
    // / 2; attachment 1 gives left 0 and bottom -tall.
    const std::int64_t attach = std::clamp<std::int64_t>(f.Int(71, 1), 1, 9) - 1;
    const double left = -width * static_cast<double>(attach % 3) / 2.0;
    const double bottom = -tall * static_cast<double>(2 - attach / 3) / 2.0;
    // The rotation in 50 is used as it stands; a direction in 11/21 of nonzero finite length
    // replaces it.
    Vec2 x{std::cos(f.Get(50, 0.0)), std::sin(f.Get(50, 0.0))};
    if (f.Find(11)) {
        const Vec2 direction{f.Get(11, 1.0), f.Get(21, 0.0)};
        const double length = host::Length(direction);
        if (length > 0.0 && std::isfinite(length)) {
            x = direction * (1.0 / length);
        }
    }
    // y is x turned a quarter turn counter-clockwise.
    const Vec2 y{-x.y, x.x};
    const cad::Point3 at = f.Point(10, {});
    const Vec2 origin{at.x, at.y};
    // A negative or NaN width, a height that is not positive or an origin that is not finite draws
    // nothing.
    if (!(width >= 0.0) || !(tall > 0.0) || !Finite(origin)) {
        return;
    }
    PathBuilder box;
    for (const Vec2 corner : {Vec2{left, bottom}, Vec2{left + width, bottom},
                              Vec2{left + width, bottom + tall}, Vec2{left, bottom + tall}}) {
        box.Add(origin + x * corner.x + y * corner.y);
    }
    // All four corners must have survived Add; a corner that is not finite leaves no box.
    if (box.Vertices().size() == 4) {
        out.push_back(box.Take(Xform{}, true, true));
    }
}

// An attribute or its definition: a single-line text whose vertical alignment is group 74.
std::optional<DrawnPiece> AttributeBox(const dxf::Document& document, const Fields& f, int text) {
    if ((f.Int(70, 0) & 1) != 0) {
        return std::nullopt;  // invisible
    }
    host::TextData data;
    data.insertion = f.Point(10, {});
    // The alignment point is 11 only when present, else the insertion point.
    data.alignment = f.Find(11) ? f.Point(11, data.insertion) : data.insertion;
    data.height = f.Get(40, 1.0);
    data.rotation = f.Get(50, 0.0) * kDegree;
    data.widthFactor = f.Get(41, 1.0);
    // Generation, horizontal and vertical alignment are kept within 0..6, 0..5 and 0..3 before
    // TextBox sees them.
    data.generation = static_cast<int>(std::clamp<std::int64_t>(f.Int(71, 0), 0, 6));
    data.halign = static_cast<int>(std::clamp<std::int64_t>(f.Int(72, 0), 0, 5));
    data.valign = static_cast<int>(std::clamp<std::int64_t>(f.Int(74, 0), 0, 3));
    const auto value = f.Text(text);
    data.text = value ? document.Decode(*value) : std::string();
    // Empty text gives no box.
    if (data.text.empty()) {
        return std::nullopt;
    }
    // Checked after every read, so any unreadable value among them drops the box.
    if (f.Bad()) {
        return std::nullopt;
    }
    const auto corners = host::TextBox(data);
    PathBuilder box;
    for (const Vec2& corner : corners) {
        box.Add(corner);
    }
    if (box.Vertices().size() != 4) {
        return std::nullopt;
    }
    // Mapped through the object coordinate system, with the insertion point's z as elevation.
    return box.Take(host::OcsToWorld(Normal(f), data.insertion.z), true, true);
}

// Walks the boundary paths in order from the first 91 (the path count) with one Cursor; each path
// becomes one closed piece in the hatch's object coordinate system.
void ReadHatch(const Fields& f, std::vector<DrawnPiece>& out) {
    const auto count = f.Find(91);
    if (!count) {
        return;
    }
    const cad::Point3 elevation = f.Point(10, {});
    const Xform toWorld = host::OcsToWorld(Normal(f), elevation.z);
    Cursor c(f, *count);
    // Stops at the count or as soon as the next tag is not a 92 path flag.
    const std::size_t paths = c.Count(91);
    for (std::size_t path = 0; path < paths && c.At(92); ++path) {
        // The flags are clamped to 0..1e6 before conversion to an integer; bit 2 marks a polyline
        // path, any other path is read as edges.
        const auto flags = static_cast<std::int64_t>(std::clamp(c.TakeOr(92, 0.0), 0.0, 1e6));
        PathBuilder piece;
        if ((flags & 2) != 0) {
            // 72 and 73 are consumed to keep the cursor in order; their values are not used.
            c.Take(72);
            c.Take(73);
            const std::size_t vertices = c.Count(93);
            for (std::size_t i = 0; i < vertices && c.At(10); ++i) {
                const auto p = c.TakePoint(10);
                // A vertex without a 42 gets bulge 0.
                const double bulge = c.TakeOr(42, 0.0);
                if (p) {
                    piece.Add(*p, bulge);
                }
            }
        } else {
            const std::size_t edges = c.Count(93);
            for (std::size_t edge = 0; edge < edges && c.At(72); ++edge) {
                // Edge types: 1 line, 2 arc, 3 ellipse, 4 spline; any other value ends this path's
                // edges.
                const auto type = static_cast<int>(std::clamp(c.TakeOr(72, 0.0), 0.0, 9.0));
                if (type == 1) {
                    const auto a = c.TakePoint(10);
                    // A line adds only its start; its end is the next edge's start, and the piece
                    // closes back to the first.
                    c.TakePoint(11);
                    if (a) {
                        piece.Add(*a);
                    }
                } else if (type == 2 || type == 3) {
                    const auto center = c.TakePoint(10);
                    const auto major = type == 3 ? c.TakePoint(11) : std::optional<Vec2>();
                    const double radius = c.TakeOr(40, 0.0);
                    // Angles are in degrees here and turned into radians.
                    double start = c.TakeOr(50, 0.0) * kDegree;
                    double end = c.TakeOr(51, 0.0) * kDegree;
                    const bool ccw = c.TakeOr(73, 1.0) != 0.0;
                    if (!center) {
                        continue;
                    }
                    // A clockwise edge gives its angles mirrored.
                    if (!ccw) {
                        start = -start;
                        end = -end;
                    }
                    // A counter-clockwise edge sweeps from start to end; a clockwise one gives a
                    // negative sweep from its mirrored start down to its mirrored end.
                    double sweep = ccw ? host::NormalizeAngle(end - start)
                                       : -host::NormalizeAngle(start - end);
                    // A sweep that comes out zero is taken as a whole turn in the edge's
                    // direction.
                    if (sweep == 0.0) {
                        sweep = ccw ? 2.0 * kPi : -2.0 * kPi;
                    }
                    if (type == 2) {
                        piece.AddArc(*center, radius, start, sweep);
                    } else if (major) {
                        // For an ellipse edge the 40 value read as `radius` scales the minor axis,
                        // which is the major axis turned a quarter turn counter-clockwise.
                        const Vec2 minor = Vec2{-major->y, major->x} * radius;
                        const Vec2 middle = *center;
                        const Vec2 axis = *major;
                        piece.AddCurve(
                            [&](double t) {
                                return middle + axis * std::cos(t) + minor * std::sin(t);
                            },
                            start, start + sweep, ChordsFor(sweep));
                    }
                } else if (type == 4) {
                    SplineDef spline;
                    // Degree clamped to 1..25; 74 is consumed and not used.
                    spline.degree = static_cast<int>(std::clamp(c.TakeOr(94, 3.0), 1.0, 25.0));
                    const bool rational = c.TakeOr(73, 0.0) != 0.0;
                    c.Take(74);
                    const std::size_t knots = c.Count(95);
                    const std::size_t controls = c.Count(96);
                    for (std::size_t i = 0; i < knots && c.At(40); ++i) {
                        spline.knots.push_back(c.TakeOr(40, 0.0));
                    }
                    for (std::size_t i = 0; i < controls && c.At(10); ++i) {
                        const auto p = c.TakePoint(10);
                        // A control point that does not read is kept at the origin, so the weights
                        // stay paired with their points.
                        spline.controls.push_back(p ? cad::Point3{p->x, p->y, 0.0} : cad::Point3{});
                        if (rational) {
                            spline.weights.push_back(c.TakeOr(42, 1.0));
                        }
                    }
                    // Fit points (11) and the start and end tangents (12, 13) are consumed only to
                    // keep the cursor in order.
                    const std::size_t fits = c.Count(97);
                    for (std::size_t i = 0; i < fits && c.At(11); ++i) {
                        c.TakePoint(11);
                    }
                    c.TakePoint(12);
                    c.TakePoint(13);
                    const std::vector<Vec2> points = SplinePoints(spline);
                    // The last sample is left out, since the next edge starts there.
                    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                        piece.Add(points[i]);
                    }
                } else {
                    break;  // an edge type no file should hold: the rest cannot be read in order
                }
            }
        }
        // After the edges, an optional 97 count and the run of 330 handles that follows it are
        // skipped, so the cursor stands on the next path's 92.
        c.Count(97);
        c.SkipWhile(330);
        if (!piece.Empty()) {
            out.push_back(piece.Take(toWorld, true));
        }
    }
}

// Reads the VERTEX groups attached to the record, each with its own Fields, and draws a polyface
// mesh, a polygon mesh or a plain polyline according to the flags in 70.
void ReadPolyline(const dxf::Entity& record, const Fields& f, std::vector<DrawnPiece>& out) {
    const std::int64_t flags = f.Int(70, 0);
    struct Vertex {
        Vec2 at;
        double bulge = 0.0;
        std::int64_t flags = 0;
        std::int64_t corners[4] = {0, 0, 0, 0};
    };
    std::vector<Vertex> vertices;
    for (const dxf::TagGroup& sub : record.attached) {
        if (sub.Type() != "VERTEX") {
            continue;
        }
        const Fields v(sub);
        // Each vertex's position, bulge, flags and the four face corners in 71..74.
        Vertex vertex{{v.Get(10, 0.0), v.Get(20, 0.0)}, v.Get(42, 0.0), v.Int(70, 0), {}};
        for (int i = 0; i < 4; ++i) {
            vertex.corners[i] = v.Int(71 + i, 0);
        }
        if (v.Bad()) {
            return;  // a vertex that does not read leaves the polyline undrawn, not bent
        }
        vertices.push_back(vertex);
    }
    PathBuilder path;
    if ((flags & 64) != 0) {
        // A polyface mesh: positions, then faces naming them (negative: an invisible edge).
        std::vector<Vec2> positions;
        for (const Vertex& v : vertices) {
            // Vertices with bit 64 are positions; those with bit 128 and without 64 are faces.
            if ((v.flags & 64) != 0) {
                positions.push_back(v.at);
            }
        }
        for (const Vertex& v : vertices) {
            if ((v.flags & 128) == 0 || (v.flags & 64) != 0) {
                continue;
            }
            for (const std::int64_t corner : v.corners) {
                // Corner indices count from 1; the sign is dropped, so an invisible edge is drawn
                // too, and 0 or an index past the positions is skipped. Corners {1, -2, 3, 0} over
                // three positions give a triangle.
                const std::int64_t index = corner < 0 ? -corner : corner;
                if (index >= 1 && static_cast<std::size_t>(index) <= positions.size()) {
                    path.Add(positions[static_cast<std::size_t>(index - 1)]);
                }
            }
            if (!path.Empty()) {
                // Each face is its own closed piece, in world coordinates.
                out.push_back(path.Take(Xform{}, true));
            }
        }
        return;
    }
    if ((flags & 16) != 0) {
        // A polygon mesh: M rows of N vertices, drawn along both directions.
        const auto m = static_cast<std::size_t>(std::max<std::int64_t>(f.Int(71, 0), 0));
        const auto n = static_cast<std::size_t>(std::max<std::int64_t>(f.Int(72, 0), 0));
        // A mesh that counts more vertices than the VERTEX records hold is not drawn; extra
        // vertices are ignored.
        if (m == 0 || n == 0 || m > vertices.size() || n > vertices.size() ||
            m * n > vertices.size()) {
            return;
        }
        for (std::size_t row = 0; row < m; ++row) {
            for (std::size_t column = 0; column < n; ++column) {
                path.Add(vertices[row * n + column].at);
            }
            // Each row runs along N and closes by bit 32; each column runs along M and closes by
            // bit 1.
            out.push_back(path.Take(Xform{}, (flags & 32) != 0));
        }
        for (std::size_t column = 0; column < n; ++column) {
            for (std::size_t row = 0; row < m; ++row) {
                path.Add(vertices[row * n + column].at);
            }
            out.push_back(path.Take(Xform{}, (flags & 1) != 0));
        }
        return;
    }
    // A fitted polyline shows its curve, not the frame of control points it keeps beside.
    const bool threeD = (flags & 8) != 0;
    for (const Vertex& v : vertices) {
        if ((v.flags & 16) == 0) {
            // Bulges are ignored for a 3D polyline (bit 8).
            path.Add(v.at, threeD ? 0.0 : v.bulge);
        }
    }
    if (path.Empty()) {
        return;
    }
    // A 2D polyline lies in its object coordinate system at the elevation in 30; a 3D one lies in
    // the world.
    const Xform toWorld = threeD ? Xform{} : host::OcsToWorld(Normal(f), f.Get(30, 0.0));
    out.push_back(path.Take(toWorld, (flags & 1) != 0));
}

// Center in 10, the major axis as an offset in 11, the axis ratio in 40 and start and end
// parameters in 41 and 42; the curve is drawn in world x and y, z dropped.
void ReadEllipse(const Fields& f, std::vector<DrawnPiece>& out) {
    const cad::Point3 center = f.Point(10, {});
    const cad::Point3 major = f.Point(11, {1.0, 0.0, 0.0});
    const cad::Point3 n = Normal(f);
    const double ratio = f.Get(40, 1.0);
    const double start = f.Get(41, 0.0);
    const double end = f.Get(42, 2.0 * kPi);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(length > 0.0)) {
        return;
    }
    // The minor axis: the normal crossed with the major axis, scaled by the ratio.
    const cad::Point3 minor{(n.y * major.z - n.z * major.y) / length * ratio,
                            (n.z * major.x - n.x * major.z) / length * ratio,
                            (n.x * major.y - n.y * major.x) / length * ratio};
    double sweep = end - start;
    if (!std::isfinite(sweep)) {
        return;
    }
    // An end at or before the start wraps round.
    if (sweep <= 0.0) {
        sweep = host::NormalizeAngle(sweep);
    }
    // A sweep that comes out zero or over a whole turn draws the whole ellipse.
    if (sweep == 0.0 || sweep > 2.0 * kPi) {
        sweep = 2.0 * kPi;
    }
    // A whole ellipse is closed and does not repeat its first point; an open arc adds its end
    // point.
    const bool whole = sweep > 2.0 * kPi - 1e-9;
    PathBuilder path;
    const auto at = [&](double t) {
        return Vec2{center.x + major.x * std::cos(t) + minor.x * std::sin(t),
                    center.y + major.y * std::cos(t) + minor.y * std::sin(t)};
    };
    path.AddCurve(at, start, start + sweep, ChordsFor(sweep));
    if (!whole) {
        path.Add(at(start + sweep));
    }
    out.push_back(path.Take(Xform{}, whole));
}

// Scans the own fields once: 40 knots, 41 weights, 10 control points and 11 fit points, all in
// record order.
void ReadSpline(const Fields& f, std::vector<DrawnPiece>& out) {
    SplineDef spline;
    spline.degree = static_cast<int>(std::clamp<std::int64_t>(f.Int(71, 3), 1, 25));
    std::vector<Vec2> fits;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const int code = f.Code(i);
        if (code == 40 || code == 41) {
            (code == 40 ? spline.knots : spline.weights).push_back(f.Real(i).value_or(0.0));
        } else if (code == 10 || code == 11) {
            // The y must directly follow its x; a point whose y does not is placed at the origin.
            Cursor c(f, i);
            const auto p = c.TakePoint(code);
            const Vec2 at = p.value_or(Vec2{});
            if (code == 10) {
                spline.controls.push_back({at.x, at.y, 0.0});
            } else {
                fits.push_back(at);
            }
        }
    }
    // The sampled curve, else (existing comment) the fit points, else the control frame.
    std::vector<Vec2> points = SplinePoints(spline);
    if (points.empty()) {
        // Knots that do not fit: the fit points, else the control frame, show where it runs.
        points = fits;
        if (points.empty()) {
            for (const cad::Point3& c : spline.controls) {
                points.push_back({c.x, c.y});
            }
        }
    }
    // Bit 1 of 70 closes the piece.
    const bool closed = (f.Int(70, 0) & 1) != 0;
    PathBuilder path;
    for (const Vec2& p : points) {
        path.Add(p);
    }
    if (!path.Empty()) {
        out.push_back(path.Take(Xform{}, closed));
    }
}

// Corners in drawing order: a solid and a trace give their third and fourth the other way.
void ReadCorners(const Fields& f, bool swapLast, std::vector<DrawnPiece>& out) {
    PathBuilder path;
    // Solid and trace give 10, 11, 13, 12; a 3D face gives 10, 11, 12, 13. A missing corner is
    // skipped, so a solid without 13 draws the triangle 10, 11, 12.
    const int order[4] = {10, 11, swapLast ? 13 : 12, swapLast ? 12 : 13};
    for (const int code : order) {
        if (f.Find(code)) {
            path.Add({f.Get(code, 0.0), f.Get(code + 10, 0.0)});
        }
    }
    if (path.Empty()) {
        return;
    }
    // A solid and a trace lie in their object coordinate system, a 3D face in the world.
    const Xform toWorld = swapLast ? host::OcsToWorld(Normal(f), f.Get(30, 0.0)) : Xform{};
    out.push_back(path.Take(toWorld, true));
}

// An image's frame, or its clipping path where it has one: pixel coordinates from the top left
// corner, the insertion point being the frame's lower left corner.
void ReadImageFrame(const Fields& f, std::vector<DrawnPiece>& out) {
    // The u and v pixel vectors are in 11/21 and 12/22, the size in pixels in 13/23, and clip
    // points in 14/24.
    const cad::Point3 at = f.Point(10, {});
    const Vec2 u{f.Get(11, 1.0), f.Get(21, 0.0)};
    const Vec2 v{f.Get(12, 0.0), f.Get(22, 1.0)};
    const double width = f.Get(13, 1.0);
    const double height = f.Get(23, 1.0);
    std::vector<Vec2> clip;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f.Code(i) == 14) {
            Cursor c(f, i);
            if (const auto p = c.TakePoint(14)) {
                clip.push_back(*p);
            }
        }
    }
    // Two clip points are opposite corners of a rectangle and are widened to its four corners.
    if (clip.size() == 2) {
        clip = {clip[0], {clip[1].x, clip[0].y}, clip[1], {clip[0].x, clip[1].y}};
    }
    // With fewer than three clip points the whole image is framed, from pixel edge -0.5 to size -
    // 0.5.
    if (clip.size() < 3) {
        clip = {
            {-0.5, -0.5}, {width - 0.5, -0.5}, {width - 0.5, height - 0.5}, {-0.5, height - 0.5}};
    }
    // Pixel y runs down from the top, so it is flipped by height - y. The frame corner (-0.5,
    // height - 0.5) lands on origin - u/2 + v/2, which is the insertion point.
    const Vec2 origin = Vec2{at.x, at.y} + u * 0.5 - v * 0.5;
    PathBuilder path;
    for (const Vec2& pixel : clip) {
        path.Add(origin + u * pixel.x + v * (height - pixel.y));
    }
    out.push_back(path.Take(Xform{}, true));
}

// Center in 10, width in 41 and height in 41 halved; a zero size still gives four vertices at the
// center.
void ReadViewport(const Fields& f, std::vector<DrawnPiece>& out) {
    const cad::Point3 center = f.Point(10, {});
    const double halfWidth = f.Get(40, 0.0) / 2.0;
    const double halfHeight = f.Get(41, 0.0) / 2.0;
    PathBuilder path;
    path.Add({center.x - halfWidth, center.y - halfHeight});
    path.Add({center.x + halfWidth, center.y - halfHeight});
    path.Add({center.x + halfWidth, center.y + halfHeight});
    path.Add({center.x - halfWidth, center.y + halfHeight});
    out.push_back(path.Take(Xform{}, true));
}

// A multileader's leader lines (each ending at its landing) and the room of its text.
void ReadMultiLeader(const dxf::Document& document, const Fields& f, std::vector<DrawnPiece>& out) {
    PathBuilder path;
    std::optional<Vec2> landing;
    std::optional<Vec2> textAt;
    std::string text;
    double height = f.Get(41, 0.0);
    int depth = 0;  // 0 the context, 1 a leader, 2 a leader line
    for (std::size_t i = 0; i < f.size(); ++i) {
        const int code = f.Code(i);
        const std::string_view value = f.Tag(i).Value();
        if (code == 302) {
            depth = 1;
            // Each leader starts without a landing, so one leader's landing never ends another's
            // lines.
            landing.reset();
        } else if (code == 304 && value.find("LEADER_LINE{") != std::string_view::npos) {
            depth = 2;
        } else if (code == 304 && depth == 0) {
            // A 304 at context level is the text content.
            text = document.Decode(value);
        } else if (code == 305 && depth == 2) {
            // A line ends at its leader's landing when a 10 at leader level came before it.
            if (landing) {
                path.Add(*landing);
            }
            out.push_back(path.Take(Xform{}, false));
            depth = 1;
        } else if (code == 303) {
            depth = 0;
        } else if (code == 301) {
            break;  // the context ends; what follows are style values (a scale in 10)
        } else if (code == 10 || (code == 12 && depth == 0)) {
            Cursor c(f, i);
            const auto p = c.TakePoint(code);
            if (!p) {
                continue;
            }
            if (depth == 2) {
                path.Add(*p);
            } else if (depth == 1) {
                landing = p;
            } else if (code == 12) {
                textAt = p;
            }
        } else if (code == 41 && depth == 0) {
            // A 41 in the context overrides the height read up front.
            height = f.Real(i).value_or(height);
        }
    }
    if (textAt && !text.empty() && height > 0.0) {
        double widest = 0.0;
        const std::vector<std::string> lines = MTextLines(text);
        for (const std::string& line : lines) {
            widest = std::max(widest, host::TextAdvance(line) * height);
        }
        // No spacing factor here: height 2 with two lines gives 2 * (1 + 5/3), about 5.33.
        const double tall = height * (1.0 + 5.0 / 3.0 * static_cast<double>(lines.size() - 1));
        // The text location is the box's top left; the box runs right and down from it.
        path.Add(*textAt + Vec2{0.0, -tall});
        path.Add(*textAt + Vec2{widest, -tall});
        path.Add(*textAt + Vec2{widest, 0.0});
        path.Add(*textAt);
        if (path.Vertices().size() == 4) {
            out.push_back(path.Take(Xform{}, true, true));
        }
    }
}

// 92 counts the vertices in the 10 points that follow; 93 counts every 90 entry of the face list,
// each face being its corner count followed by indices from 0. With 93 = 9 the list
// 4,0,1,2,3,3,0,2,3 gives a quad and a triangle.
void ReadMesh(const Fields& f, std::vector<DrawnPiece>& out) {
    const auto count = f.Find(92);
    if (!count) {
        return;
    }
    Cursor c(f, *count);
    const std::size_t vertexCount = c.Count(92);
    std::vector<Vec2> positions;
    for (std::size_t i = 0; i < vertexCount && c.At(10); ++i) {
        // A point that does not read is kept at the origin, so the later indices still match.
        positions.push_back(c.TakePoint(10).value_or(Vec2{}));
    }
    const auto faces = f.Find(93);
    if (!faces) {
        return;
    }
    Cursor list(f, *faces);
    std::size_t remaining = list.Count(93);
    PathBuilder path;
    while (remaining > 0 && list.At(90)) {
        const std::size_t corners = list.Count(90);
        --remaining;
        for (std::size_t i = 0; i < corners && remaining > 0 && list.At(90); ++i, --remaining) {
            const double index = list.TakeOr(90, -1.0);
            // An index below 0 or past the positions is skipped.
            if (index >= 0.0 && index < static_cast<double>(positions.size())) {
                path.Add(positions[static_cast<std::size_t>(index)]);
            }
        }
        if (!path.Empty()) {
            out.push_back(path.Take(Xform{}, true));
        }
    }
}

}  // namespace

// Chooses the reader by other.type; dimensions give no pieces, only their block name, and an
// unlisted type draws each of other.points as a one-vertex piece.
void ReadKeptPieces(const dxf::Document& document, const dxf::Entity& record,
                    host::OtherData& other) {
    const Fields f(record.group);
    const std::string& type = other.type;
    auto& out = other.pieces;
    if (type == "HATCH") {
        ReadHatch(f, out);
    } else if (type == "POLYLINE") {
        ReadPolyline(record, f, out);
    } else if (type == "ELLIPSE") {
        ReadEllipse(f, out);
    } else if (type == "SPLINE") {
        ReadSpline(f, out);
    } else if (type == "MTEXT") {
        ReadMText(document, f, out);
    } else if (type == "ATTDEF") {
        // An ATTDEF's text is its 2 value.
        if (auto box = AttributeBox(document, f, 2)) {
            out.push_back(std::move(*box));
        }
    } else if (type == "DIMENSION" || type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION") {
        if (const auto block = f.Text(2)) {
            // The block name is trimmed and decoded.
            other.block = document.Decode(dxf::Trim(*block));
        }
    } else if (type == "SOLID" || type == "TRACE") {
        ReadCorners(f, true, out);
    } else if (type == "3DFACE") {
        ReadCorners(f, false, out);
    } else if (type == "IMAGE" || type == "WIPEOUT") {
        ReadImageFrame(f, out);
    } else if (type == "VIEWPORT") {
        ReadViewport(f, out);
    } else if (type == "MULTILEADER" || type == "MLEADER") {
        ReadMultiLeader(document, f, out);
    } else if (type == "MESH") {
        ReadMesh(f, out);
    } else if (type == "RAY" || type == "XLINE" || type == "3DSOLID" || type == "REGION" ||
               type == "BODY" || type == "SURFACE") {
        // An endless line has no extent to show; a solid's shape is in its modeler data.
        if (type == "RAY" || type == "XLINE") {
            // Only the base point is kept, as one open vertex; solids, regions, bodies and
            // surfaces give nothing.
            PathBuilder base;
            base.Add({f.Get(10, 0.0), f.Get(20, 0.0)});
            out.push_back(base.Take(Xform{}, false));
        }
    } else {
        for (const cad::Point3& p : other.points) {
            PathBuilder dot;
            dot.Add({p.x, p.y});
            if (!dot.Empty()) {
                out.push_back(dot.Take(Xform{}, false));
            }
        }
    }
    if (f.Bad()) {
        out.clear();  // drawn from a value that does not read, it would stand in a wrong place
    }
    // Pieces left without a vertex, such as a multileader line with no readable point, are
    // dropped.
    std::erase_if(out, [](const DrawnPiece& piece) { return piece.vertices.empty(); });
}

// Boxes of the ATTRIB groups attached to the record, whose text is their 1 value; hidden or empty
// attributes and those with an unreadable value give none.
std::vector<host::DrawnPiece> AttributeBoxes(const dxf::Document& document,
                                             const dxf::Entity& record) {
    std::vector<host::DrawnPiece> boxes;
    for (const dxf::TagGroup& sub : record.attached) {
        if (sub.Type() == "ATTRIB") {
            if (auto box = AttributeBox(document, Fields(sub), 1)) {
                boxes.push_back(std::move(*box));
            }
        }
    }
    return boxes;
}

}  // namespace dxf_mapping::detail
