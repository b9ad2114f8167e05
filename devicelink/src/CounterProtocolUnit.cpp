#include "devicelink/CounterProtocolUnit.h"

#include <algorithm>

#include "devicelink/DeviceFamilyUnit.h"
#include "devicelink/FrameCheckUnit.h"

namespace devicelink {

namespace {

// A frame without a check of its own that holds a sync byte and is not followed by one was
// most likely cut from the wrong place after a lost byte: the next frame starts inside it.
// nullopt while the byte after the frame has not arrived and it matters.
std::optional<bool> LooksMisCut(const std::uint8_t* frame, int size) {
  const std::uint8_t sync = kCounterFamily.incomingSync;
  if (std::find(frame + 1, frame + kCounterFrameLength, sync) == frame + kCounterFrameLength) {
    return false;
  }
  if (size == kCounterFrameLength) return std::nullopt;
  return frame[kCounterFrameLength] != sync;
}

}  // namespace

bool TReadZRFrame::Decode(const std::uint8_t* frameBuffer, int frameBufferSize,
                          int& decodedBytesCount) {
  decodedBytesCount = 0;
  if (frameBufferSize < kCounterFrameLength) return false;
  const std::uint8_t type = frameBuffer[1];
  const std::optional<bool> misCut = LooksMisCut(frameBuffer, frameBufferSize);
  if (!misCut) return false;
  const bool checked = type == kSampleFrame && link_.rules.checkCrc;
  if (*misCut && !checked) {
    decodedBytesCount = kFailedFrameLength;
    return true;
  }
  FFrame = frameBuffer;
  misCut_ = *misCut;
  int consumed = kCounterFrameLength;
  if (type == kStatusFrame || type == kSampleFrame) consumed = ReadFrame(type);
  FFrame = nullptr;
  misCut_ = false;
  decodedBytesCount = consumed;
  return true;
}

int TReadZRFrame::ReadFrame(std::uint8_t frameType) {
  if (frameType == kStatusFrame) ReadStatus();
  if (frameType == kSampleFrame && !ReadSample()) return kFailedFrameLength;
  return kCounterFrameLength;
}

bool TReadZRFrame::CheckCRC(std::uint16_t crc) const { return Crc16Arc(FFrame + 2, 5) == crc; }

void TReadZRFrame::ReadStatus() {
  const Cardinal power = Cardinal{FFrame[2]} * 256 + FFrame[3];
  const Cardinal extclock = AgreedClockState(FFrame[5]);
  link_.WatchDog.fetch_add(1);
  link_.poster.post([update = link_.UpdatePowerAndClock, power, extclock] {
    if (update) update(power, extclock);
  });
}

Cardinal TReadZRFrame::AgreedClockState(Cardinal reported) {
  reportedInARow_ = reported == reportedClock_ ? reportedInARow_ + 1 : 1;
  reportedClock_ = reported;
  if (!agreedClock_ || reportedInARow_ >= kClockAgreementFrames) agreedClock_ = reported;
  return *agreedClock_;
}

bool TReadZRFrame::ReadSample() {
  const std::uint8_t status = FFrame[2];
  if (status == 0 || status > 8) return !misCut_;
  const Cardinal sample = (Cardinal{FFrame[3]} << 24) | (Cardinal{FFrame[4]} << 16) |
                          (Cardinal{FFrame[5]} << 8) | Cardinal{FFrame[6]};
  if (link_.rules.checkCrc) {
    const std::uint16_t stored = static_cast<std::uint16_t>(FFrame[7] | (FFrame[8] << 8));
    // A mis-cut frame whose CRC matches all the same (one in 65536) fails as any other would.
    if (!CheckCRC(stored) || misCut_) {
      link_.poster.post([notice = link_.CRCErrorNotice] {
        if (notice) notice();
      });
      return false;
    }
  }
  if (!Push(sample) && !link_.rules.pushTimeout) return true;  // only a stopping reader drops
  link_.poster.post([update = link_.UpdateData] {
    if (update) update();
  });
  return true;
}

bool TReadZRFrame::Push(Cardinal sample) {
  if (link_.rules.pushTimeout) {
    return link_.DataQueue.push(sample, *link_.rules.pushTimeout) == TDataQueue::Result::ok;
  }
  // Waits until there is room, but never past a request to stop the reader.
  while (stopRequested_ == nullptr || !stopRequested_->load()) {
    const auto result = link_.DataQueue.push(sample, std::chrono::milliseconds(20));
    if (result == TDataQueue::Result::ok) return true;
    if (result == TDataQueue::Result::shutdown) return false;
  }
  return false;
}

TReadZRFrameThread::TReadZRFrameThread(TByteSource& source, TCounterLink link)
    : TFrameReaderThread(source, kCounterFamily.incomingSync),
      link_(std::move(link)),
      decoder_(link_, &TerminationFlag()) {
  Start([this](const std::uint8_t* frame, int size, int& consumed) {
    return decoder_.Decode(frame, size, consumed);
  });
}

TReadZRFrameThread::~TReadZRFrameThread() { Stop(); }

std::optional<Cardinal> PopSample(TDataQueue& queue, const TSampleRules& rules) {
  if (rules.popTimeout) return queue.pop(*rules.popTimeout);
  return queue.tryPop();
}

void DrainDataQueue(TDataQueue& queue) {
  while (queue.totalItemsPushed() != queue.totalItemsPopped()) {
    if (!queue.tryPop()) break;
  }
}

}  // namespace devicelink
