// The web build served beside the API the way a CDN would: the brotli copy (FILE.br) to clients
// that take it, a year's immutable caching for names that carry their content's hash, ETags and
// 304s for the rest, and a Content-Type for every file the web build writes.
#pragma once

#include <string>

#include "http_server.h"

namespace scores {

/// Answers a GET or HEAD of `req.path` from the folder `root`: true with `res` filled (200 or
/// 304), false when the path leaves the folder, names a hidden file or names nothing.
bool serveSiteFile(const std::string& root, const HttpRequest& req, HttpResponse& res);

/// The Content-Type for a file name, by its extension.
const char* siteMimeType(const std::string& file);

/// Whether an Accept-Encoding header takes `coding` (a q of 0 refuses it; "*" stands for any).
bool acceptsEncoding(const std::string& acceptEncoding, const std::string& coding);

/// Whether an If-None-Match header names `tag` (weak comparison, as for a GET) or is "*".
bool ifNoneMatch(const std::string& header, const std::string& tag);

}  // namespace scores
