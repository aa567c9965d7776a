// halvo-langcheck MODULE.so...: says what each language module lacks or has
// beyond the English set; exit 1 when any differs. Run by the tests, so a new
// English text without its translations fails them.

#include <cstdio>

#include "app/language/module_check.h"
#include "platform/library.h"
#include "resources/language_module.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODULE.so...\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        auto library = platform::Library::Open(argv[i], &error);
        const auto* tables = library ? static_cast<const ResourceTables*>(library->Symbol(kLanguageTablesSymbol)) : nullptr;
        auto build = library ? library->Function<int (*)()>(kLanguageBuildSymbol) : nullptr;
        if (!tables || !build) {
            std::fprintf(stderr, "%s: not a language module %s\n", argv[i], error.c_str());
            status = 1;
            continue;
        }
        if (build() != 157) {
            std::fprintf(stderr, "%s: made for build %d, not 157\n", argv[i], build());
            status = 1;
        }
        for (const std::string& problem : CompareWithEnglish(*tables)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], problem.c_str());
            status = 1;
        }
        if (status == 0) std::printf("%s: mirrors the English set\n", argv[i]);
    }
    return status;
}
