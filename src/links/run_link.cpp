// SPDX-License-Identifier: MIT
#include "links/run_link.h"

#include <zlib.h>

#include <cstdlib>

namespace {

constexpr char BASE64URL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Base64Url(const std::string& bytes) {
  std::string out;
  size_t i = 0;
  // Each full group of three bytes becomes four characters of six bits each, high bits first.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16 | uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += BASE64URL[v >> shift & 63];
  }
  // A leftover byte or two gives two or three characters with no '=' after them, so 5 bytes give 4
  // + 3 = 7 characters.
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
    if (rest == 2) v |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
    out += BASE64URL[v >> 18 & 63];
    out += BASE64URL[v >> 12 & 63];
    if (rest == 2) out += BASE64URL[v >> 6 & 63];
  }
  return out;  // no padding: a link has no use for it
}

bool FromBase64Url(const std::string& text, std::string& bytes) {
  bytes.clear();
  uint32_t v = 0;
  int bits = 0;
  for (const char c : text) {
    // An '=' ends the data, and both the URL alphabet and the standard '+' and '/' are read.
    if (c == '=') break;
    int d;
    if (c >= 'A' && c <= 'Z') d = c - 'A';
    else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
    else if (c >= '0' && c <= '9') d = c - '0' + 52;
    else if (c == '-' || c == '+') d = 62;
    else if (c == '_' || c == '/') d = 63;
    else return false;
    v = v << 6 | static_cast<uint32_t>(d);
    bits += 6;
    // A byte is emitted once eight bits are gathered; bits left at the end are dropped, so 7
    // characters (42 bits) give back 5 bytes.
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>(v >> bits & 0xFF);
    }
  }
  return true;
}

}  // namespace

std::string RunLink(const std::string& pageUrl, const std::string& runText) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);  // -15: raw deflate
  // deflateBound is the largest output this input can give, so one deflate with Z_FINISH completes
  // the stream in this buffer.
  std::string packed(deflateBound(&z, runText.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(runText.data()));
  z.avail_in = static_cast<uInt>(runText.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  return pageUrl.substr(0, pageUrl.find('#')) + "#run=" + Base64Url(packed);
}

bool RunFromLink(const std::string& link, size_t maxBytes, std::string& runText, std::string& error) {
  const size_t at = link.find("#run=");
  // Without "#run=" the whole text is taken as the encoded run; anything from the first '&' on is
  // ignored.
  const std::string encoded = at == std::string::npos ? link : link.substr(at + 5);
  std::string packed;
  if (encoded.empty() || !FromBase64Url(encoded.substr(0, encoded.find('&')), packed)) {
    error = "the link holds no run (#run= and base64url)";
    return false;
  }
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) {
    error = "cannot unpack the run";
    return false;
  }
  z.next_in = reinterpret_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  runText.clear();
  char buffer[65536];
  int rc = Z_OK;
  // Unpacked a piece at a time up to maxBytes: a short link may unpack to
  // gigabytes, and it is refused long before.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    runText.append(buffer, sizeof buffer - z.avail_out);
    // Checked after each 64 KiB piece, so at most one piece past maxBytes is unpacked before the
    // refusal; the message rounds down to whole MiB, 16 MiB giving "16".
    if (runText.size() > maxBytes) {
      inflateEnd(&z);
      error = "the link's run is larger than " + std::to_string(maxBytes >> 20) + " MiB";
      return false;
    }
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // the data ended before the stream did
  }
  inflateEnd(&z);
  // Only a stream that reached its end counts; damaged data and data that stop short both leave
  // the loop with another code.
  if (rc != Z_STREAM_END) {
    error = "the link's run is cut short or damaged";
    return false;
  }
  return true;
}

std::string LinkPage(const std::string& given) {
  if (!given.empty()) return given;
  const char* set = std::getenv("ZUMBO_PAGE_URL");
  // An empty variable counts as unset.
  return set && *set ? set : "http://127.0.0.1:8000/";
}
