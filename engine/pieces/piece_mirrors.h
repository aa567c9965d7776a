#pragma once
// The addresses the connections of one download fetch its pieces from, in
// order of priority. Connections are spread over the mirrors that have not
// failed, the first ones first; a mirror that fails (an error, a file of
// another size, a bad piece) is left for the others, and when every one has
// failed they are all tried again. Thread-safe.

#include <mutex>
#include <string>
#include <vector>

class CPieceMirrors {
public:
    explicit CPieceMirrors(std::vector<std::string> urls);

    int Count() const { return static_cast<int>(urls_.size()); }
    const std::string& Url(int mirror) const { return urls_[static_cast<std::size_t>(mirror)]; }
    // The mirror connection conn is to use now.
    int Choose(int conn);
    void Failed(int mirror);

private:
    std::vector<std::string> urls_;
    std::mutex mutex_;
    std::vector<bool> failed_;
};
