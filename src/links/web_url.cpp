/*
 * Turns text into a WebUrl by cutting it apart: scheme first, then fragment and query off the end,
 * then authority and path from what remains. Each component is checked or percent-encoded with its
 * own character set as it is cut, and href is joined last from the finished components. Special
 * schemes treat backslashes as slashes and have their hosts decoded and converted to ASCII; other
 * schemes keep an opaque host or path. A bad scheme, host or port ends the parse with no result.
 */
#include "src/links/web_url.h"

#include <glib.h>

#include <array>
#include <vector>

namespace orvane {
namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::optional<int> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// "file" is special without having a default port, so it is named separately.
bool is_special(std::string_view scheme) {
  return default_port(scheme) || scheme == "file";
}

// Names the characters to encode in each component, on top of the control and non-ASCII bytes that
// in_set encodes for every set.
enum class EncodeSet { c0, fragment, query, special_query, path, userinfo };

bool in_set(unsigned char c, EncodeSet set) {
  // Covers DEL and every byte of a multi-byte UTF-8 character. "%" is in none of the sets below,
  // so an existing "%20" stays as it is and doesn't become "%2520".
  if (c < 0x20 || c > 0x7E) return true;
  auto any = [c](std::string_view chars) {
    return chars.find(static_cast<char>(c)) != std::string_view::npos;
  };
  switch (set) {
    case EncodeSet::c0:
      return false;
    case EncodeSet::fragment:
      return any(" \"<>`");
    case EncodeSet::query:
      return any(" \"#<>");
    case EncodeSet::special_query:
      return any(" \"#<>'");
    case EncodeSet::path:
      return any(" \"#<>?`{}");
    case EncodeSet::userinfo:
      return any(" \"#<>?`{}/:;=@[\\]^|");
  }
  return true;
}

std::string encode(std::string_view text, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (in_set(c, set)) {
      // One escape per byte, high half first: 0xC3 gives 12 and 3, hence "%C3".
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Answers -1 for a character that is no hex digit; callers test for that before using the value.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied literally. "%41" gives 4
    // * 16 + 1 = 65, the letter A. Output is not decoded again: "%2541" yields "%41".
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

namespace {

// With allow_percent, "%" and most control characters pass, because the opaque host is encoded
// afterwards. A special host has already been decoded, so a "%" still present there is refused.
bool has_forbidden_host_char(std::string_view host, bool allow_percent) {
  for (unsigned char c : host) {
    if (c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '/' ||
        c == ':' || c == '<' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' ||
        c == ']' || c == '^' || c == '|')
      return true;
    if (!allow_percent && (c == '%' || c < 0x20 || c == 0x7F)) return true;
  }
  return false;
}

// Takes the text between the brackets, lowers it and puts the brackets back: "FE80::1" becomes
// "[fe80::1]".
std::optional<std::string> parse_ipv6(std::string_view inner) {
  if (inner.empty()) return std::nullopt;
  std::string out;
  for (char c : inner) {
    if (!(hex_value(c) >= 0 || c == ':' || c == '.')) return std::nullopt;
    out.push_back(lower(c));
  }
  return "[" + out + "]";
}

// A special scheme's host: decoded, converted to ASCII, lowered, checked.
std::optional<std::string> parse_special_host(std::string_view raw) {
  if (!raw.empty() && raw.front() == '[') {
    // A lone "[" fails here, so the size - 2 below can't wrap around.
    if (raw.back() != ']') return std::nullopt;
    return parse_ipv6(raw.substr(1, raw.size() - 2));
  }
  // Decoding comes before the character check so that escaped delimiters are caught: "a%2Fb"
  // becomes "a/b" and is refused.
  std::string decoded = percent_decode(raw);
  if (decoded.empty()) return std::nullopt;
  // Decoding can produce arbitrary bytes, while the conversion below needs UTF-8. With an explicit
  // length this also refuses embedded NULs, which would cut c_str() short.
  if (!g_utf8_validate(decoded.data(), static_cast<gssize>(decoded.size()), nullptr))
    return std::nullopt;
  std::string ascii;
  bool plain = true;
  for (unsigned char c : decoded) plain = plain && c < 0x80;
  if (plain) {
    ascii = decoded;
  } else {
    gchar* converted = g_hostname_to_ascii(decoded.c_str());
    if (!converted) return std::nullopt;
    ascii = converted;
    g_free(converted);
  }
  for (char& c : ascii) c = lower(c);
  if (ascii.empty() || has_forbidden_host_char(ascii, false)) return std::nullopt;
  return ascii;
}

std::optional<std::string> parse_opaque_host(std::string_view raw) {
  if (!raw.empty() && raw.front() == '[') {
    if (raw.back() != ']') return std::nullopt;
    return parse_ipv6(raw.substr(1, raw.size() - 2));
  }
  if (has_forbidden_host_char(raw, true)) return std::nullopt;
  return encode(raw, EncodeSet::c0);
}

// The escaped spellings count as dots too; otherwise "%2e" would survive as an ordinary segment.
bool is_single_dot(std::string_view s) {
  return s == "." || s == "%2e" || s == "%2E";
}
bool is_double_dot(std::string_view s) {
  if (s.size() == 2) return s == "..";
  std::string l;
  for (char c : s) l.push_back(lower(c));
  return l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// A hierarchical path: segments split on "/" (and "\" for special schemes), dot segments
// resolved, each segment encoded.
std::string parse_path(std::string_view raw, bool special) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  // Skips the leading slash, which would otherwise produce an empty first segment.
  if (!raw.empty() && (raw[0] == '/' || (special && raw[0] == '\\'))) start = 1;
  bool ends_open = false;  // a trailing "." or ".." leaves an empty last segment
  // Equality is allowed so that a trailing slash yields one more, empty segment: "/a/" splits into
  // "a" and "" and is joined as "/a/" again.
  while (start <= raw.size()) {
    std::size_t end = start;
    while (end < raw.size() && raw[end] != '/' && !(special && raw[end] == '\\')) ++end;
    std::string_view segment = raw.substr(start, end - start);
    const bool last = end >= raw.size();
    // "/a/b/../c" pushes a and b, drops b, then pushes c, giving "/a/c". "/a/b/.." ends open and
    // gives "/a/". A ".." with nothing left to drop is ignored, so the path can't climb above its
    // root.
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      ends_open = last;
    } else if (is_single_dot(segment)) {
      ends_open = last;
    } else {
      segments.push_back(encode(segment, EncodeSet::path));
      ends_open = false;
    }
    if (last) break;
    start = end + 1;
  }
  if (ends_open) segments.emplace_back();
  std::string path;
  for (const std::string& s : segments) path += "/" + s;
  return path.empty() ? "/" : path;
}

}  // namespace

std::optional<WebUrl> parse_web_url(std::string_view input) {
  // Leading and trailing C0 controls and spaces are dropped, tabs and newlines removed.
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20)
    input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string text;
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c);
  }

  WebUrl url;
  std::size_t i = 0;
  // A scheme has to start with a letter, so empty text and relative references such as "/a" stop
  // here.
  if (text.empty() || !is_alpha(text[0])) return std::nullopt;
  while (i < text.size() && (is_alpha(text[i]) || is_digit(text[i]) || text[i] == '+' ||
                             text[i] == '-' || text[i] == '.'))
    url.scheme.push_back(lower(text[i++]));
  if (i >= text.size() || text[i] != ':') return std::nullopt;
  ++i;
  // A view into `text`, which must therefore stay unchanged from here on. The components kept in
  // `url` are owned copies.
  std::string_view rest = std::string_view(text).substr(i);

  // Fragment and query come off the end first; neither belongs to the authority or path.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = encode(rest.substr(hash + 1), EncodeSet::fragment);
    rest = rest.substr(0, hash);
  }
  const bool special = is_special(url.scheme);
  std::optional<std::string_view> raw_query;
  // Searched once the fragment is gone, so "x?a#b?c" splits into the query "a" and the fragment
  // "b?c". A bare "?" gives an empty query, which is not the same as none.
  if (const auto q = rest.find('?'); q != std::string_view::npos) {
    raw_query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  if (raw_query)
    url.query = encode(*raw_query, special ? EncodeSet::special_query : EncodeSet::query);

  auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };
  bool has_authority = false;
  if (special && url.scheme != "file") {
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    has_authority = true;
  } else if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
    rest.remove_prefix(2);
    has_authority = true;
  }

  if (has_authority) {
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end])) ++end;
    std::string_view authority = rest.substr(0, end);
    rest = rest.substr(end);
    // The last "@" separates the host; earlier ones belong to the user information and are
    // encoded. "u@v@host" gives the user name "u%40v".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view userinfo = authority.substr(0, at);
      authority = authority.substr(at + 1);
      // The first colon splits name from password, so later colons stay in the password as "%3A".
      const auto colon = userinfo.find(':');
      url.username = encode(userinfo.substr(0, colon), EncodeSet::userinfo);
      if (colon != std::string_view::npos)
        url.password = encode(userinfo.substr(colon + 1), EncodeSet::userinfo);
    }
    std::string_view host = authority;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // Only a colon after the closing bracket starts a port. In "[::1]:8080" the bracket is at 4
    // and the colon at 5, so the port is 8080; in "[::1]" the last colon is at 2 and belongs to
    // the address.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
      host = authority.substr(0, colon);
      const std::string_view digits = authority.substr(colon + 1);
      // A colon with nothing after it is accepted and means no port.
      if (!digits.empty()) {
        long port = 0;
        for (char c : digits) {
          if (!is_digit(c)) return std::nullopt;
          port = port * 10 + (c - '0');
          // Checked after each digit, so a long run of digits is refused before the number can
          // overflow.
          if (port > 65535) return std::nullopt;
        }
        // Port 443 on "https" is dropped. A scheme without a default compares unequal to every
        // number and keeps its port.
        if (port != default_port(url.scheme)) url.port = static_cast<int>(port);
      }
    }
    if (special && url.scheme != "file") {
      url.host = parse_special_host(host);
      if (!url.host) return std::nullopt;
    } else if (url.scheme == "file") {
      // A failed parse is folded into an empty string here; the next check tells it apart from a
      // host that was empty to begin with.
      url.host = host.empty() ? std::string() : parse_special_host(host).value_or("");
      if (!host.empty() && url.host->empty()) return std::nullopt;
    } else {
      url.host = parse_opaque_host(host);
      if (!url.host) return std::nullopt;
    }
    // Credentials or a port make no sense without a host, so that combination is refused.
    if (url.host->empty() && (!url.username.empty() || !url.password.empty() || url.port))
      return std::nullopt;
    url.path = (rest.empty() && !special) ? std::string() : parse_path(rest, special);
  } else if (special) {
    url.path = parse_path(rest, special);  // "file:" without "//"
  } else if (!rest.empty() && rest.front() == '/') {
    url.path = parse_path(rest, false);
  } else {
    url.path = encode(rest, EncodeSet::c0);  // opaque path, as in "mailto:"
  }

  url.href = url.scheme + ":";
  if (url.host) {
    url.href += "//";
    if (!url.username.empty() || !url.password.empty()) {
      url.href += url.username;
      if (!url.password.empty()) url.href += ":" + url.password;
      url.href += "@";
    }
    url.href += *url.host;
    if (url.port) url.href += ":" + std::to_string(*url.port);
  }
  url.href += url.path;
  if (url.query) url.href += "?" + *url.query;
  if (url.fragment) url.href += "#" + *url.fragment;
  return url;
}

}  // namespace orvane
