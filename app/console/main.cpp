#include <string>
#include <vector>

#include "app/console/console_app.h"

int main(int argc, char** argv) {
    return RunHalvoGet(std::vector<std::string>(argv + 1, argv + argc));
}
