#pragma once
// The options dialog as the document sees it: shown modally over filled
// pages, answering whether the user confirmed. The wx layer draws it; tests
// answer for the user.

struct OptionsPages;

class IOptionsSheet {
public:
    virtual ~IOptionsSheet() = default;
    // On true every page holds the values the user confirmed (each already
    // passed its checks); on false the pages are to be thrown away.
    virtual bool ShowModal(OptionsPages& pages) = 0;
};
