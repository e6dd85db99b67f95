// JSON text written piece by piece, laid out byte for byte as nlohmann's dump() lays out
// a document, without building one. A nlohmann document's destructor allocates (it moves
// its tree onto a stack on the heap to free it without recursion); when that allocation
// fails the destructor cannot throw, and the program aborts instead of reporting that it
// ran out of memory. This writer holds nothing but strings: running out of memory while
// it writes is an ordinary std::bad_alloc, and freeing it never allocates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace galerie {

class TJsonText {
public:
    // `indent` < 0: all on one line, as dump(); otherwise as dump(indent). With
    // `replaceInvalidUtf8` a text that is not UTF-8 is written with stand-in characters
    // (error_handler_t::replace); without, it throws nlohmann's type_error as dump() does.
    explicit TJsonText(int indent = -1, bool replaceInvalidUtf8 = false);

    void OpenObject();
    void OpenArray();
    // Ends the innermost object or array.
    void Close();

    // A member's name. A document keeps its members sorted by name, each name once: the
    // caller gives them in that order.
    void Key(const std::string& name);
    void String(const std::string& text);
    void Integer(long long value);
    void Boolean(bool value);
    // A value that dump() wrote on one line, laid out here as the rest of the text; throws
    // std::invalid_argument for a text that is no JSON.
    void Compact(std::string_view dumped);

    // The text so far; complete once every object and array is closed.
    const std::string& Text() const { return text_; }

private:
    void BeforeValue();
    void NewLine(std::size_t depth);
    void Quoted(const std::string& text);
    void Open(char bracket);

    struct TLevel {
        bool object;
        bool empty = true;
    };
    int indent_;
    bool replace_;
    bool afterKey_ = false;
    std::string text_;
    std::vector<TLevel> open_;
};

}  // namespace galerie
