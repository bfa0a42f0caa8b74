// The editor around one drawing: prompts to the user input, on-screen selection, the previous
// selection, the command line and the boundary hook. The automation adapter and front ends share
// it; it knows nothing of either.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/boundary_finder.h"
#include "host/input/user_input.h"
#include "host/model/drawing.h"
#include "host/selection/selection.h"

namespace host {

class CommandLine;

// What a point prompt says to typed text that is no point, and then asks again.
inline constexpr const char* kNotAPoint = "点を指定してください。";

struct PickedObject {
    ObjectId id = 0;
    Point3 pickPoint;
};

class Editor {
  public:
    Editor(std::shared_ptr<Drawing> drawing, std::shared_ptr<UserInput> input);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    Drawing& drawing() { return *drawing_; }
    const Drawing& drawing() const { return *drawing_; }
    std::shared_ptr<Drawing> SharedDrawing() const { return drawing_; }
    UserInput& input() { return *input_; }

    // Asks the user input; the editor is not quiescent while it waits. A clicked point answering
    // a point prompt comes back moved to the running object snap (snaps.h) near it.
    InputAnswer Ask(const InputRequest& request);
    void Message(const std::string& text) { input_->Message(text); }

    // Prompts of the automation interface. GetPoint and GetEntity throw cad::Cancelled on Esc, a
    // bare Enter or a pick on empty space; a typed point is read by ParsePoint (parse.h), and
    // text that is no point gets kNotAPoint and the prompt again; a point that is not finite is
    // an error. A point given sets LASTPOINT.
    Point3 GetPoint(const std::optional<Point3>& basePoint, const std::string& prompt);
    PickedObject GetEntity(const std::string& prompt);
    // The user's on-screen selection through the filter; empty on Esc. Remembered as the previous
    // selection when not empty.
    std::vector<ObjectId> SelectOnScreen(const EntityFilter& filter);

    // What an answer to a selection prompt takes: the union of its steps in order, each step a
    // window, a crossing window or a pick; also the keywords Previous, Last and ALL.
    std::vector<ObjectId> Selected(const SelectionAnswer& answer, const EntityFilter& filter) const;
    // Keywords at "Select objects:" (P, L, ALL, with their long forms); false when not one.
    bool SelectByKeyword(std::string_view word, const EntityFilter& filter,
                         std::vector<ObjectId>& into) const;

    // The previous selection, as the keyword Previous and MOVE's PRE take it: the last non-empty
    // result of any selection, whether by a selection set or a command. Erased entities drop out.
    void RememberSelection(const std::vector<ObjectId>& ids);
    std::vector<ObjectId> PreviousSelection() const;

    // The command line: SendCommand runs the text and then asks the user input for whatever the
    // text left a command waiting for; typed characters only feed it (the window channel).
    void SendCommand(std::string_view text);
    // UTF-8 text. A cancel character while a prompt waits also interrupts the user input.
    void TypeCharacters(std::string_view text);
    // Characters as the window system delivers them, UTF-16 units one or more at a time; a
    // surrogate pair may arrive split over two calls, a lone surrogate reads as U+FFFD.
    void TypeUtf16(std::u16string_view units);
    // False while a command runs or waits, or a prompt waits for the user.
    bool IsQuiescent() const;

    void SetBoundaryFinder(std::shared_ptr<BoundaryFinder> finder) { finder_ = std::move(finder); }
    std::shared_ptr<BoundaryFinder> boundaryFinder() const { return finder_; }

    void SetLastPoint(const Point3& point);

    // The objects a selection prompt has chosen so far, for a view to highlight while it waits.
    const std::vector<ObjectId>& Highlighted() const { return highlighted_; }
    void SetHighlighted(std::vector<ObjectId> ids) { highlighted_ = std::move(ids); }

    // U, UNDO n and REDO, with their messages: "元に戻す: NAME" for each step undone, "元に戻す
    // 操作はありません。" when there is none. REDO redoes what the last undo command undid.
    void Undo(int count);
    void Redo();

    // Enter or Space at an empty command line repeats the last command, or the last palette
    // operation through the hook its front end registers. The command line notes its commands;
    // the front end notes each palette operation once it has ended.
    void NoteLastCommand(const std::string& name) { last_ = {name, false}; }
    void NotePaletteOperation(const std::string& caption) { last_ = {caption, true}; }
    void SetPaletteRepeat(std::function<void(const std::string& caption)> repeat) {
        paletteRepeat_ = std::move(repeat);
    }
    // The command to repeat; nullopt when there is none or the last was a palette operation,
    // which is then run once the command line is left.
    std::optional<std::string> RepeatRequested();

  private:
    struct LastAction {
        std::string name;
        bool palette = false;
    };
    void RunRequestedRepeat();
    void SyncUndoneGroups();

    std::shared_ptr<Drawing> drawing_;
    std::shared_ptr<UserInput> input_;
    std::shared_ptr<BoundaryFinder> finder_;
    std::unique_ptr<CommandLine> commandLine_;
    std::vector<ObjectId> previous_;
    std::vector<ObjectId> highlighted_;
    std::vector<int> undoneGroups_;  // steps each undo command undid, for REDO
    LastAction last_;
    std::function<void(const std::string&)> paletteRepeat_;
    std::optional<std::string> paletteRepeatPending_;
    int waiting_ = 0;
    char16_t pendingHighSurrogate_ = 0;
};

}  // namespace host
