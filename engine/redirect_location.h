#pragma once
// The address a redirect leads to.

#include <string>

// The "Location" of an answer to a request for base, as an absolute address.
// Servers may send a path ("/b/c"), a relative path ("c?x") or an address
// without its scheme ("//host/c"); those are completed from base, so the next
// round of the worker parses a full address. An absolute location and an empty
// one come back unchanged.
std::string ResolveRedirectLocation(const std::string& base, const std::string& location);
