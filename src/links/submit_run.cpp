// SPDX-License-Identifier: MIT
#include "links/submit_run.h"

#include <curl/curl.h>

#include <cstdio>

namespace {

// A JSON string of UTF-8 text: quotes, backslashes and controls escaped.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto& answer = *static_cast<std::string*>(user);
  // Past 1 MiB the rest is dropped but still reported as taken, since a smaller return makes
  // libcurl end the transfer with an error.
  if (answer.size() < (1u << 20)) answer.append(data, size * count);  // an answer is a line of JSON
  return size * count;
}

}  // namespace

bool SubmitRun(const std::string& serverUrl, const std::string& name, const std::string& runText, long& status,
               std::string& answer) {
  std::string url = serverUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += "/api/runs";
  const std::string body = "{\"name\":" + JsonString(name) + ",\"run\":" + JsonString(runText) + "}";
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  if (!curl) {
    answer = "cannot start libcurl";
    return false;
  }
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // libcurl does not copy POSTFIELDS, so body must live until curl_easy_perform returns, as this
  // local does.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 180L);
  // Other URL schemes are refused by libcurl for this request.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode rc = curl_easy_perform(curl);
  status = 0;
  // status stays 0 when the transfer failed, and answer then holds libcurl's reason in place of
  // anything received.
  if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  else answer = curl_easy_strerror(rc);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  curl_global_cleanup();
  return rc == CURLE_OK && (status == 200 || status == 201);
}
