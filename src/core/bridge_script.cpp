/*
 * Builds the script through which the page calls the host, and checks what the page sends back.
 * invoke_key makes one secret per process with z85_encode; bridge_script writes that secret into
 * the script as a literal, and the script attaches it to what it sends, by message or by byte
 * road; page_message_accepted compares the key that arrives with the expected one and also checks
 * the view and its address. The script and the check must therefore be given the same key, or
 * every call is refused. The key is the only state kept here between calls.
 */
#include "src/core/bridge_script.h"

#include "src/byte_channel/byte_call.h"
#include "src/core/link_policy.h"
#include "src/links/web_url.h"

#include <openssl/crypto.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace orvane {

// Each 4 bytes are read as one big-endian number and written as five base-85 digits. 85^5 is
// 4437053125, just above 2^32, so five digits are enough for any value. Bytes 0, 0, 1, 0 make 256,
// which is 3 * 85 + 1, and give "00031".
std::string z85_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  std::string out;
  // A tail of one to three bytes is dropped, not padded: 18 bytes give the same 20 characters as
  // their first 16. Empty input gives empty text.
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t value = 0;
    // The cast matters where char is signed: byte 0xff would otherwise add -1 in place of 255.
    for (std::size_t j = 0; j < 4; ++j)
      value = value * 256 + static_cast<unsigned char>(bytes[i + j]);
    char group[5];
    // Filled from the back, since the remainder yields the lowest digit first.
    for (int j = 4; j >= 0; --j) {
      group[j] = kAlphabet[value % 85];
      value /= 85;
    }
    // `group` has no terminating zero, so its length is passed.
    out.append(group, 5);
  }
  return out;
}

const std::string& invoke_key() {
  // The static is initialised once even when several threads arrive together. Its result holds for
  // the life of the process, and so does the empty text of a failed getentropy: there is no second
  // try.
  static const std::string key = [] {
    std::array<char, 16> raw{};
    if (getentropy(raw.data(), raw.size()) != 0) return std::string();
    std::string text = z85_encode(std::string_view(raw.data(), raw.size()));
    // Wiped with a call the compiler may not drop, as it could a memset on a buffer about to go
    // out of scope. The encoded text stays in `key`.
    OPENSSL_cleanse(raw.data(), raw.size());
    return text;
  }();
  return key;
}

namespace {

// A JS string literal for any text: JSON escaping, with the two line separators JSON leaves
// raw escaped as well.
std::string js_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  // Read as unsigned, so bytes of 0x80 and up, the parts of longer UTF-8 characters, miss the `c <
  // 0x20` test and are copied as they stand. As negative chars they would be escaped one by one
  // and the character lost.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == '<' || c == '>') {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  // U+2028 and U+2029 (E2 80 A8 / E2 80 A9).
  for (std::size_t at; (at = out.find("\xE2\x80\xA8")) != std::string::npos;)
    out.replace(at, 3, "\\u2028");
  // Each pass removes one match and puts in plain ASCII, which cannot form a new one, so both
  // loops come to an end.
  for (std::size_t at; (at = out.find("\xE2\x80\xA9")) != std::string::npos;)
    out.replace(at, 3, "\\u2029");
  return out + "\"";
}

// The byte-road commands and their text keys, as a JS object literal.
std::string byte_road_object() {
  std::string out = "{";
  for (const ByteRoadCommand& entry : kByteRoadCommands) {
    // A length above 1 means an entry already follows the opening brace. An empty table gives
    // `{}`.
    if (out.size() > 1) out += ",";
    // The name is quoted like the value, so it need not be a valid JS identifier.
    out += js_string(entry.name) + ":" + js_string(entry.text_key);
  }
  return out + "}";
}

}  // namespace

// The script leaves early in a sub-frame or where the message handler is absent, and then defines
// no bridge. Otherwise invoke first tries byteTexts: two texts under the expected keys go out
// through viaBytes, anything else becomes a plain copy in message and goes through viaMessage,
// which is also the fallback for an untaken byte call. Depth counts from the argument object at 0,
// so containers down to depth 127 pass and one at 128 is refused. The kept buffer serves texts of
// up to 2796202 UTF-16 units, as three bytes are reserved for each within 8 MiB.
std::string bridge_script(std::string_view key, std::string_view service_base,
                          std::string_view site_base) {
  // Everything the bridge uses is taken before any page script runs, so a page that later
  // replaces webkit.messageHandlers or postMessage never sees the key.
  std::string script = R"JS((() => {
  'use strict';
  if (window.top !== window) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.orvane;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const key = @KEY@;
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const BufferType = ArrayBuffer;
  const toList = Array.from;
  const isArray = Array.isArray;
  const ownKeys = Object.keys;
  const blank = Object.create.bind(Object, null);
  const isFiniteNumber = Number.isFinite;
  const OpenSet = Set;
  const setHas = Function.prototype.call.bind(Set.prototype.has);
  const setAdd = Function.prototype.call.bind(Set.prototype.add);
  const setDelete = Function.prototype.call.bind(Set.prototype.delete);
  const isWellFormed = Function.prototype.call.bind(String.prototype.isWellFormed);
  const toWellFormed = Function.prototype.call.bind(String.prototype.toWellFormed);
  const reject = Promise.reject.bind(Promise);
  const parse = JSON.parse;
  const maxDepth = 128;
  // Longer than any command name: refused before anything is read, and never echoed.
  const maxName = 64;
  // No command reads more raw bytes than this; more is refused by its size, before the bytes
  // become a list of numbers.
  const maxRawBytes = 64 * 1024;
  // The host's JSON reader refuses half of a surrogate pair, so every text and key goes
  // well-formed, with U+FFFD in place of a lone half.
  const wellFormed = (text) => (isWellFormed(text) ? text : toWellFormed(text));
  class Unreadable {
    constructor(message) {
      this.message = message;
    }
  }
  const messageOf = (error) => {
    if (error instanceof Unreadable) return error.message;
    try {
      return String(error && error.message !== undefined ? error.message : error);
    } catch {
      return 'unreadable value';
    }
  };
  // A value as plain JSON data, read the way JSON.stringify reads it (toJSON first; undefined
  // left out of objects, null in arrays), into a copy the message channel can always carry.
  // What JSON cannot hold, a cycle or a tree too deep is refused here: the channel would
  // never settle the call.
  const data = (value, name, depth, open) => {
    if (value !== null && typeof value === 'object' && typeof value.toJSON === 'function') {
      value = value.toJSON(name);
    }
    switch (typeof value) {
      case 'string':
        return wellFormed(value);
      case 'number':
        return isFiniteNumber(value) ? value : null;
      case 'boolean':
      case 'undefined':
        return value;
      case 'object':
        if (value === null) return null;
        break;
      default:
        throw new Unreadable(`invalid type: ${typeof value}, expected a JSON value`);
    }
    if (depth >= maxDepth) throw new Unreadable('recursion limit exceeded');
    if (setHas(open, value)) throw new Unreadable('cyclic structure');
    setAdd(open, value);
    const copy = isArray(value) ? [] : blank();
    if (isArray(value)) {
      for (let i = 0, n = value.length; i < n; i += 1) {
        const item = data(value[i], `${i}`, depth + 1, open);
        copy[i] = item === undefined ? null : item;
      }
    } else {
      const names = ownKeys(value);
      for (let i = 0; i < names.length; i += 1) {
        const item = data(value[names[i]], names[i], depth + 1, open);
        if (item !== undefined) copy[wellFormed(names[i])] = item;
      }
    }
    setDelete(open, value);
    return copy;
  };
  const invalidArgs = (name, cmd, error) =>
    `invalid args \`${wellFormed(name)}\` for command \`${cmd}\`: ${messageOf(error)}`;
  // The argument object key by key, so the refusal names the key whose value is at fault.
  const argumentData = (cmd, args) => {
    const open = new OpenSet();
    let name = '';
    try {
      const keyed =
        args !== null && typeof args === 'object' && !isArray(args) && typeof args.toJSON !== 'function';
      if (!keyed) return data(args, '', 0, open);
      setAdd(open, args);
      const copy = blank();
      const names = ownKeys(args);
      for (let i = 0; i < names.length; i += 1) {
        name = names[i];
        const item = data(args[name], name, 1, open);
        if (item !== undefined) copy[wellFormed(name)] = item;
      }
      return copy;
    } catch (error) {
      throw invalidArgs(name, cmd, error);
    }
  };
  // Typed arrays would arrive as plain objects, so raw bytes travel as a list of numbers.
  const rawBytes = (cmd, bytes) => {
    if (bytes.byteLength > maxRawBytes)
      throw `invalid args \`bytes\` for command \`${cmd}\`: more than ${maxRawBytes} bytes`;
    return { cmd, bytes: toList(bytes), key };
  };
  const message = (cmd, args) => {
    if (args instanceof BufferType) return rawBytes(cmd, new Bytes(args));
    if (isView(args)) return rawBytes(cmd, new Bytes(args.buffer, args.byteOffset, args.byteLength));
    return { cmd, args: argumentData(cmd, args), key };
  };
  const viaMessage = (sent) =>
    post(sent).then(
      (reply) => {
        // A text answer comes as an object already; everything else as JSON text.
        const answer = typeof reply === 'string' ? parse(reply) : reply;
        if (answer && answer.ok === true) return answer.value;
        throw answer && typeof answer.error === 'string' ? answer.error : 'invalid answer';
      },
      (failure) => {
        throw typeof failure === 'string' ? failure : String(failure && failure.message || failure);
      });
  // The byte road of the web-process extension, when it is there: the one large text of a seal
  // or an open and its answer go as raw bytes, never as a typed array in a message.
  const sendBytes = typeof window.__ORVANE_BYTES__ === 'function' ? window.__ORVANE_BYTES__ : null;
  // Made only beside the byte road: a context without it may have no TextEncoder either.
  const encoder = sendBytes ? new TextEncoder() : null;
  const encode = encoder ? encoder.encode.bind(encoder) : null;
  const encodeInto = encoder ? encoder.encodeInto.bind(encoder) : null;
  const subarray = Function.prototype.call.bind(Uint8Array.prototype.subarray);
  // One buffer for the texts sent, kept from call to call (up to a size): fresh memory costs
  // more to touch than the copy into it. The extension has copied the bytes when it returns.
  const keptScratch = 8 * 1024 * 1024;
  let scratch = new Bytes(0);
  const utf8 = (text) => {
    const most = text.length * 3;  // UTF-8 bytes per UTF-16 unit, at most
    if (most > keptScratch) return encode(text);
    if (scratch.length < most) scratch = new Bytes(most);
    return subarray(scratch, 0, encodeInto(text, scratch).written);
  };
  const byteTextKeys = Object.assign(blank(), @BYTE_ROAD@);
  const PromiseType = Promise;
  // The texts of a call the byte road can carry as it stands: two texts under the command's
  // own keys. Anything else takes the message road, which has the answer for it.
  const byteTexts = (cmd, args) => {
    const name = byteTextKeys[cmd];
    if (!sendBytes || name === undefined) return null;
    try {
      if (args === null || typeof args !== 'object' || isArray(args) || typeof args.toJSON === 'function') return null;
      const text = args[name];
      const label = args.label;
      return typeof text === 'string' && typeof label === 'string' ? { name, text, label } : null;
    } catch {
      return null;
    }
  };
  // A call the host did not take (no value) goes again as a message with the same texts.
  const viaBytes = (cmd, texts) =>
    new PromiseType((resolve, reject) => {
      const done = (ok, value) => {
        if (ok) resolve(value);
        else if (typeof value === 'string') reject(value);
        else {
          const args = blank();
          args[texts.name] = wellFormed(texts.text);
          args.label = wellFormed(texts.label);
          resolve(viaMessage({ cmd, args, key }));
        }
      };
      if (!sendBytes(cmd, key, encode(texts.label), utf8(texts.text), done)) done(false);
    });
  // Every call settles exactly once: a call that cannot be sent is refused at once.
  const invoke = (cmd, args) => {
    if (typeof cmd !== 'string' || cmd.length > maxName) return reject('Command  not allowed by ACL');
    const texts = byteTexts(cmd, args);
    if (texts) return viaBytes(cmd, texts);
    let sent;
    try {
      sent = message(wellFormed(cmd), args);
    } catch (refusal) {
      return reject(typeof refusal === 'string' ? refusal : messageOf(refusal));
    }
    return viaMessage(sent);
  };
  Object.defineProperty(window, '__ORVANE_BRIDGE__', {
    value: Object.freeze({ invoke, serviceBase: @SERVICE@, siteBase: @SITE@ }),
    enumerable: false, configurable: false, writable: false,
  });
})();
)JS";
  // Replaces the first occurrence only. A mark the script lacks makes find return npos, and
  // replace then throws std::out_of_range. Text already put in is searched again for later marks,
  // and js_string leaves `@` alone, so no value may contain a mark still to be filled.
  auto put = [&script](std::string_view mark, const std::string& value) {
    script.replace(script.find(mark), mark.size(), value);
  };
  put("@BYTE_ROAD@", byte_road_object());
  // The marks stand unquoted in the template because js_string brings the quotes. The Z85 alphabet
  // includes `<` and `>`, which go in escaped; the JS parser turns them back, so the page sends
  // exactly the key given here.
  put("@KEY@", js_string(key));
  put("@SERVICE@", js_string(service_base));
  put("@SITE@", js_string(site_base));
  return script;
}

bool page_message_accepted(const PageMessageOrigin& origin, std::string_view expected_key) {
  // The empty case must be refused first: an empty key from the page would otherwise equal an
  // empty expected key, since comparing zero bytes reports no difference. The test of `origin.key`
  // also guards the dereference below.
  if (expected_key.empty() || !origin.key || !origin.from_main_view) return false;
  const std::string& key = *origin.key;
  // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths must leave
  // before it. This early exit tells only the length of the key, which is no secret.
  if (key.size() != expected_key.size()) return false;
  if (CRYPTO_memcmp(key.data(), expected_key.data(), key.size()) != 0) return false;
  // Our page is orvane://localhost itself: the same host on some port is another origin.
  const std::optional<WebUrl> page = parse_web_url(origin.page_uri);
  // An address that does not parse leaves `page` empty and is refused before its port is looked
  // at.
  return is_app_url(origin.page_uri) && page && !page->port;
}

}  // namespace orvane
