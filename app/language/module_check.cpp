/*
 * Compares a translated module's resource tables with the built-in English ones and collects one
 * line of text per mismatch. CompareWithEnglish goes kind by kind: CompareIds reports missing and
 * extra numbers, and contents are then compared only where both sides have the number, so a gap is
 * not reported twice. Texts go through FormatPlaceholders, and the strings that are file dialog
 * filters through FilterPatterns too. The helpers append to one shared list and do not stop at the
 * first mismatch.
 */
#include "app/language/module_check.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "app/language/language_modules.h"

namespace {

// Building a std::string from a null pointer is undefined, so a null text is shown as (none),
// without quotes.
std::string Quote(const char* text) { return text ? "\"" + std::string(text) + "\"" : "(none)"; }

bool IsLanguageCommand(unsigned command) { return FindLanguageByCommand(command) != nullptr; }

// A menu as its shape: kinds and commands, language items left out.
std::vector<std::pair<MenuKind, unsigned>> Shape(const MenuResource& menu) {
    std::vector<std::pair<MenuKind, unsigned>> shape;
    for (const MenuEntry& e : menu.entries)
        if (!(e.kind == MenuKind::Item && IsLanguageCommand(e.command))) shape.emplace_back(e.kind, e.command);
    // The order is kept, so two shapes differ when items are swapped as well as when one is
    // missing.
    return shape;
}

// A module must carry every number of the English set unless the kind is
// optional (pictures: a module without its own falls back to the English
// ones); a number the English set lacks is always refused.
template <class R, class Key>
void CompareIds(std::span<const R> english, std::span<const R> module, const char* kind, Key key,
                std::vector<std::string>& out, bool optional = false) {
    // Sets drop repeats, so a number used twice on one side counts once, and each group of
    // messages comes out in ascending order.
    std::set<unsigned> en, mod;
    for (const R& r : english) en.insert(key(r));
    for (const R& r : module) mod.insert(key(r));
    for (unsigned id : en)
        if (!optional && !mod.count(id)) out.push_back(std::string(kind) + " " + std::to_string(id) + " missing");
    for (unsigned id : mod)
        if (!en.count(id)) out.push_back(std::string(kind) + " " + std::to_string(id) + " not in the English set");
}

void ComparePlaceholders(const std::string& where, const char* english, const char* translated,
                         std::vector<std::string>& out) {
    // Compared position by position: "%s %d" against "%d %s" is a difference although the same
    // kinds occur. A null text counts as one without placeholders.
    if (FormatPlaceholders(english) != FormatPlaceholders(translated))
        out.push_back(where + ": placeholders of " + Quote(translated) + " differ from " + Quote(english));
}

// A file dialog's filter ("Name|*.a;*.b|All|*.*||"): its patterns, every second
// field. A translation may name the choices its own way, but a pattern it
// changed would hide files the program reads.
bool IsFileFilter(const char* text) {
    const std::size_t n = text ? std::strlen(text) : 0;
    // The length test keeps both index reads inside the text and leaves out a bare "||".
    return n > 2 && text[n - 1] == '|' && text[n - 2] == '|';
}
std::vector<std::string> FilterPatterns(const char* text) {
    std::vector<std::string> fields(1);
    for (const char* p = text; *p; ++p)
        if (*p == '|')
            fields.emplace_back();
        else
            fields.back() += *p;
    std::vector<std::string> patterns;
    // "Name|*.a|All|*.*||" splits into Name, *.a, All, *.* and two empty fields; positions 1, 3
    // and 5 give "*.a", "*.*" and "". A lost or added choice therefore shows as well.
    for (std::size_t i = 1; i < fields.size(); i += 2) patterns.push_back(fields[i]);
    return patterns;
}
void CompareFilters(const std::string& where, const char* english, const char* translated,
                    std::vector<std::string>& out) {
    if (IsFileFilter(english) && FilterPatterns(english) != FilterPatterns(translated))
        out.push_back(where + ": file patterns of " + Quote(translated) + " differ from " + Quote(english));
}

}  // namespace

std::vector<std::string> FormatPlaceholders(const char* text) {
    std::vector<std::string> found;
    if (!text) return found;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            // Steps over the second percent sign; otherwise the "%d" in "%%d" would be taken for a
            // placeholder.
            ++p;
            continue;
        }
        const char* start = p++;
        // For "%-5lld" this skips "-5" and the next line "ll", which leaves p on the conversion
        // letter "d"; "lld" is stored in the end.
        p += std::strspn(p, "-+ #0123456789.*");
        p += std::strspn(p, "hlLqjzt");
        if (!*p) {
            // The text ends inside a placeholder, as in "50%". Leaving the loop here matters: its
            // own step would move p past the terminator.
            found.emplace_back(start);
            break;
        }
        // Flags and widths may differ between languages; length and kind may not.
        std::string placeholder(start, static_cast<std::size_t>(p - start + 1));
        const std::size_t body = placeholder.find_first_not_of("%-+ #0123456789.*");
        // A sequence such as "%5%" consists of skipped characters only and is kept whole.
        found.push_back(body == std::string::npos ? placeholder : placeholder.substr(body));
    }
    return found;
}

std::vector<std::string> CompareWithEnglish(const ResourceTables& module) {
    const CResourceModule& en = EnglishResources();
    // The cast is not checked at run time: EnglishResources() has to return a CStringTableModule.
    const auto& english = static_cast<const CStringTableModule&>(en);
    std::vector<std::string> out;

    const auto strings = english.Entries();
    CompareIds(strings, module.strings, "string", [](const StringEntry& e) { return e.id; }, out);
    std::map<unsigned, const char*> translated;
    for (const StringEntry& e : module.strings) translated[e.id] = e.text;
    // English strings without a translation are passed over here, as CompareIds has listed them
    // already.
    for (const StringEntry& e : strings)
        if (auto it = translated.find(e.id); it != translated.end()) {
            ComparePlaceholders("string " + std::to_string(e.id), e.text, it->second, out);
            CompareFilters("string " + std::to_string(e.id), e.text, it->second, out);
        }

    const auto menus = EnglishMenus();
    CompareIds(menus, module.menus, "menu", [](const MenuResource& m) { return m.id; }, out);
    for (const MenuResource& m : module.menus)
        if (const MenuResource* e = en.FindMenu(m.id); e && Shape(*e) != Shape(m))
            out.push_back("menu " + std::to_string(m.id) + ": items differ from the English menu");

    const auto dialogs = EnglishDialogs();
    CompareIds(dialogs, module.dialogs, "dialog", [](const DialogResource& d) { return d.id; }, out);
    for (const DialogResource& d : module.dialogs) {
        const DialogResource* e = en.FindDialog(d.id);
        if (!e) continue;
        const std::string where = "dialog " + std::to_string(d.id);
        // The temporary name lives until the call returns, which is enough because CompareIds
        // copies it into its messages.
        CompareIds(e->items, d.items, (where + " control").c_str(), [](const DialogItem& i) { return i.control; },
                   out);
        for (const DialogItem& item : d.items)
            for (const DialogItem& ei : e->items)
                if (ei.control == item.control)
                    ComparePlaceholders(where + " control " + std::to_string(item.control), ei.text, item.text, out);
    }

    // From here on only the numbers are compared, not what the tables, toolbars or pictures
    // contain.
    CompareIds(EnglishAccelerators(), module.accelerators, "accelerator table",
               [](const AccelResource& a) { return a.id; }, out);
    CompareIds(EnglishToolbars(), module.toolbars, "toolbar", [](const ToolbarResource& t) { return t.id; }, out);
    const auto imageId = [](const ImageResource& r) { return r.id; };
    CompareIds(EnglishIcons(), module.icons, "icon", imageId, out, true);
    CompareIds(EnglishBitmaps(), module.bitmaps, "bitmap", imageId, out, true);
    return out;
}
