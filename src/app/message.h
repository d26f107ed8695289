#pragma once

namespace vyp {

// The kinds of message box the windows show.
enum class MessageKind { Information, Warning, Error, Question };

}  // namespace vyp
