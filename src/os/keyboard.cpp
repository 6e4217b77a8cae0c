// Single keys from the keyboard: terminal escape sequences become the shell's
// key codes (a character 0..255, or 256 + scan code for extended keys).
#include <cerrno>
#include <csignal>
#include <deque>
#include <functional>
#include <poll.h>
#include <sys/ioctl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "os/console.h"
#include "os/files.h"
#include "os/keyboard.h"
#include "os/signals.h"
#include "os/terminal.h"

namespace kesh::os {
namespace {

constexpr int kEscTimeoutMs = 50;
constexpr int kExtended = 256;

// Bytes already taken from the input but not yet used, oldest first. DecodeKey and ReadPastedText
// empty this queue before they ask for new input.
std::deque<int>& Pushback() {
  static std::deque<int> bytes;
  return bytes;
}

}  // namespace

void ForgetKeyboardOfParent() { Pushback().clear(); }

namespace {

// The bits are those of the terminal's modifier parameter once ModsOf has taken one off.
enum Mod { kShift = 1, kAlt = 2, kCtrl = 4 };

// Navigation keys: plain, Ctrl, Alt scan codes.
struct NavKey {
  char id;
  int plain, ctrl, alt;
};
// The letters are final bytes of escape sequences, the digits the numbers sent before '~'.
// DecodeCsi maps the numbers 1 and 7 to 'H' and 4 and 8 to 'F', so those need no rows here.
constexpr NavKey kNav[] = {
    {'A', 72, 141, 152}, {'B', 80, 145, 160}, {'C', 77, 116, 157}, {'D', 75, 115, 155}, {'H', 71, 119, 151},
    {'F', 79, 117, 159}, {'2', 82, 146, 162}, {'3', 83, 147, 163}, {'5', 73, 132, 153}, {'6', 81, 118, 161},
};

// Ctrl wins when Alt is held too, and Shift changes nothing. Ctrl with 'D' gives 256 + 115 = 371.
int NavCode(char id, int mods) {
  for (const NavKey& k : kNav) {
    if (k.id != id) continue;
    if (mods & kCtrl) return kExtended + k.ctrl;
    if (mods & kAlt) return kExtended + k.alt;
    return kExtended + k.plain;
  }
  return -1;
}

// Function key n (1..12) with modifiers.
int FunctionCode(int n, int mods) {
  if (n < 1 || n > 12) return -1;
  if (n <= 10) {
    // Here Alt wins over Ctrl, unlike in NavCode, and Ctrl over Shift. Ctrl+F5 gives 256 + 94 + 4
    // = 354.
    const int base = (mods & kAlt) ? 104 : (mods & kCtrl) ? 94 : (mods & kShift) ? 84 : 59;
    return kExtended + base + n - 1;
  }
  // F11 and F12 have scan codes apart from the first ten. The bases still expect n - 1 to be
  // added: plain F11 is 256 + 123 + 10 = 389.
  const int base = (mods & kAlt) ? 129 : (mods & kCtrl) ? 127 : (mods & kShift) ? 125 : 123;
  return kExtended + base + n - 1;
}

// Scan codes in alphabetical order, not in keyboard order: Alt+Q is entry 16, whose value is also
// 16, and gives 272.
constexpr int kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

int AltCode(int c) {
  if (c >= 'a' && c <= 'z') return kExtended + kAltLetter[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kExtended + kAltLetter[c - 'A'];
  // On the keyboard 0 comes after 9, so 1 to 9 take 120 to 128 and 0 takes 129.
  if (c == '0') return kExtended + 129;
  if (c >= '1' && c <= '9') return kExtended + 120 + (c - '1');
  if (c == 127 || c == 8) return kExtended + 14;  // Alt+Bksp
  if (c == '\r') return kExtended + 28;
  if (c == '\t') return kExtended + 165;
  return -1;
}

// A plain byte as the PC keyboard reports it: the terminal's DEL is Bksp (8)
// and its Ctrl+H is Ctrl+Bksp (127).
int PlainKey(int c) {
  if (c == 127) return 8;
  if (c == 8) return 127;
  return c;
}

// A key given by its character code and modifiers (CSI u, modifyOtherKeys).
int CodedKey(int code, int mods) {
  // Alt is tried first, so Ctrl+Alt+letter reports the Alt key. A code AltCode does not know falls
  // through to the Ctrl, Shift and plain cases.
  if (mods & kAlt) {
    const int alt = AltCode(code);
    if (alt >= 0) return alt;
  }
  if (mods & kCtrl) {
    if (code == 13) return 10;
    if (code == 9) return kExtended + 148;
    if (code == 127 || code == 8) return 127;
    if (code == 27) return 0;
    // Either case gives the control character: Ctrl+C is 99 - 96 or 67 - 64, both 3, which
    // Reported then turns into a signal.
    if (code >= 'a' && code <= 'z') return code - 96;
    if (code >= 'A' && code <= 'Z') return code - 64;
  }
  if ((mods & kShift) && code == 9) return kExtended + 15;
  if (code == 127) return 8;
  return code;
}

// Terminals send one more than the modifier bits: 5 means 4, Ctrl, and 6 means 5, Ctrl+Shift. A
// value of 1 or less means no modifier.
int ModsOf(int param) { return param > 1 ? param - 1 : 0; }

// Serves ESC O sequences too; their params are empty, so they carry no modifiers. "1;5" with final
// 'C' is Ctrl+Right, 256 + 116 = 372.
int DecodeCsi(const std::string& params, char final) {
  const int mods = ModsOf(CsiParameter(params, 1, 1));
  switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F': return NavCode(final, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return FunctionCode(final - 'P' + 1, mods);
    case 'Z': return kExtended + 15;
    case 'u': return CodedKey(CsiParameter(params, 0, 0), mods);
    case '~': {
      const int n = CsiParameter(params, 0, 0);
      // This form is 27, modifiers, key code, so the code is the third parameter instead of the
      // first.
      if (n == 27) return CodedKey(CsiParameter(params, 2, 0), mods);  // modifyOtherKeys
      switch (n) {
        case 1:
        case 7: return NavCode('H', mods);
        case 4:
        case 8: return NavCode('F', mods);
        case 2: return NavCode('2', mods);
        case 3: return NavCode('3', mods);
        case 5: return NavCode('5', mods);
        case 6: return NavCode('6', mods);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return FunctionCode(n - 10, mods);
        // The numbering skips 16 and 22, so the offset grows by one at each gap: 15 is F5, 17 is
        // F6, 21 is F10 and 23 is F11.
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return FunctionCode(n - 11, mods);
        case 23:
        case 24: return FunctionCode(n - 12, mods);
        case 200: return kKeyPasteEvent;
        default: return -1;
      }
    }
    default: return -1;
  }
}

// Under the keyboard protocols Ctrl+C and Ctrl+\ arrive as coded keys, not as
// the bytes the terminal turns into signals: they raise those signals here.
int Reported(int code) {
  if (code == 3 || code == 28) {
    ::raise(code == 3 ? SIGINT : SIGQUIT);
    // The signal stands in for the key, so callers see no code 3 or 28 and the reading loops go on
    // to another key.
    return kKeyIgnored;
  }
  return code;
}

int TakePushback() {
  auto& pending = Pushback();
  if (pending.empty()) return -1;
  const int b = pending.front();
  pending.pop_front();
  return b;
}

}  // namespace

// Gives a byte or -1. Only interrupted tells a break from a timeout, the end of input or a read
// error. Queued bytes are not looked at here; callers take those first where they want them.
int ReadKeyboardByte(int timeoutMs, bool& interrupted) {
  interrupted = false;
  for (;;) {
    const int ready = WaitReadable(0, timeoutMs);
    if (ready == 0) return -1;
    if (ready < 0) {
      interrupted = true;
      return -1;
    }
    unsigned char c;
    const ssize_t n = ::read(0, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

// Decodes one key, with source asked only when the queue is empty. The first byte may take
// forever, but each later one must come within 50 ms: that pause is what tells a lone Esc from the
// start of a sequence.
int DecodeKey(const std::function<int(int timeoutMs)>& source) {
  auto next = [&](int timeoutMs) {
    const int b = TakePushback();
    return b >= 0 ? b : source(timeoutMs);
  };
  const int b = next(-1);
  if (b < 0) return -1;
  if (b != 27) return PlainKey(b);
  const int introducer = next(kEscTimeoutMs);
  if (introducer < 0) return 27;
  if (introducer == '[' || introducer == 'O') {
    std::string params;
    for (;;) {
      const int c = next(kEscTimeoutMs);
      if (c < 0) return 27;
      // After ESC O the very next byte is the final one, as in ESC O P for F1. After ESC [
      // parameters may come first, and a byte from 0x40 to 0x7E ends them.
      if (introducer == 'O' || (c >= 0x40 && c <= 0x7E)) {
        if (introducer == 'O' && c == 'M') return 13;
        const int code = DecodeCsi(params, static_cast<char>(c));
        return code == kKeyPasteEvent ? code : code >= 0 ? Reported(code) : kKeyIgnored;
      }
      // Anything but parameter and intermediate bytes ends an unknown sequence.
      if (c < 0x20 || c > 0x3F) return kKeyIgnored;
      params += static_cast<char>(c);
      // Keeps input that never sends a final byte from growing params without end.
      if (params.size() > 32) return kKeyIgnored;
    }
  }
  // Terminals send Alt+key as Esc and then the key: ESC x becomes 256 + 45 = 301.
  if (const int alt = AltCode(introducer); alt >= 0) return alt;
  // No Alt key fits, so Esc counts as a key of its own and the byte after it is queued for a later
  // call instead of being lost.
  Pushback().push_back(introducer);
  return 27;
}

int ReadKey() {
  bool interrupted = false;
  // Redirected input is passed on byte by byte: no escape decoding, and no exchange of 8 and 127.
  if (!StandardHandleIsConsole(0)) return ReadKeyboardByte(-1, interrupted);
  EnterRawMode();
  for (;;) {
    const int code = DecodeKey([&](int timeoutMs) { return ReadKeyboardByte(timeoutMs, interrupted); });
    // Only the paste marker is dropped here; the pasted text after it then arrives as ordinary
    // keys.
    if (code == kKeyPasteEvent || (code == kKeyIgnored && !interrupted)) continue;
    return code < 0 ? -1 : code;
  }
}

int ReadEditorKey() {
  EnterRawMode();
  for (;;) {
    bool interrupted = false, resized = false;
    auto next = [&](int timeoutMs) {
      for (;;) {
        // Only the unlimited wait for a key's first byte asks to be woken by a resize, so a resize
        // cannot cut an escape sequence in two.
        const int ready = WaitReadable(0, timeoutMs, timeoutMs < 0);
        if (ready == 2) {
          TakeResizeWake();
          resized = true;
          return -1;
        }
        if (ready <= 0) {
          interrupted = ready < 0;
          return -1;
        }
        unsigned char c;
        const ssize_t n = ::read(0, &c, 1);
        if (n == 1) return static_cast<int>(c);
        if (n < 0 && errno == EINTR) continue;
        return -1;
      }
    };
    const int code = DecodeKey(next);
    // A decoded key goes ahead of the flags, which only explain why no key came.
    if (code >= 0 || code == kKeyPasteEvent) return code;
    if (resized) return kKeyResizedEvent;
    if (interrupted) return kKeyInterrupted;
    if (code == kKeyIgnored) continue;
    return -1;
  }
}

std::string ReadPastedText() {
  static constexpr std::string_view kEnd = "\x1b[201~";
  static constexpr std::size_t kMaxPaste = 1 << 20;
  std::string text;
  bool interrupted = false;
  for (;;) {
    int b = TakePushback();
    // A second without a byte, or a break, ends the paste, and the text gathered so far is
    // returned.
    if (b < 0) b = ReadKeyboardByte(1000, interrupted);
    if (b < 0) break;  // the end marker never came
    if (text.size() < kMaxPaste + kEnd.size()) text += static_cast<char>(b);
    // Comparing the tail after each byte finds the marker however slowly its bytes arrive.
    if (text.size() >= kEnd.size() && text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) == 0) {
      text.resize(text.size() - kEnd.size());
      break;
    }
  }
  return text;
}

void PushBackKeyBytes(std::string_view bytes) {
  // Without the cast a byte such as 0xE9 would be negative where char is signed, and
  // TakePushback's callers would take it for an empty queue.
  for (char c : bytes) Pushback().push_back(static_cast<unsigned char>(c));
}

// Hands over the queued bytes only; input still unread in the terminal stays there.
std::string TakeTypedAhead() {
  std::string bytes;
  for (int b; (b = TakePushback()) >= 0;) bytes += static_cast<char>(b);
  return bytes;
}

bool KeyWaiting() {
  // Queued bytes have already left the descriptor, so poll could not report them.
  if (!Pushback().empty()) return true;
  struct pollfd p {
    0, POLLIN, 0
  };
  if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return false;
  if (StandardHandleIsConsole(0)) return true;
  // Off the terminal, poll also says "readable" at end of input (and always
  // for /dev/null or a file): a key waits only when a byte can be read.
  int available = 0;
  return ::ioctl(0, FIONREAD, &available) == 0 && available > 0;
}

void FlushKeyboard() {
  Pushback().clear();
  // Drops what the terminal has received but nobody has read. Input from a pipe or file is left
  // for later reads.
  if (StandardHandleIsConsole(0)) ::tcflush(0, TCIFLUSH);
}

}  // namespace kesh::os
