#include "platform/media/camera_pipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <endian.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "platform/loop/event_loop.h"
#include "platform/media/bmp.h"

namespace qv {

// ---- A task pool of our own: one joinable thread per streaming task ----------
//
// GStreamer's default pool runs tasks on GLib's shared thread pool, whose
// idle threads outlive the pipeline; ours starts a thread per task and joins
// it when GStreamer joins the task (at the pipeline's null state).

namespace {

struct QvTaskPool {
  GstTaskPool parent;
};
struct QvTaskPoolClass {
  GstTaskPoolClass parent_class;
};

G_DEFINE_TYPE(QvTaskPool, qv_task_pool, GST_TYPE_TASK_POOL)

void PoolPrepare(GstTaskPool*, GError**) {}
void PoolCleanup(GstTaskPool*) {}

gpointer PoolPush(GstTaskPool*, GstTaskPoolFunction func, gpointer data, GError** error) {
  try {
    return new std::thread([func, data] { func(data); });
  } catch (const std::system_error& e) {
    g_set_error(error, G_THREAD_ERROR, G_THREAD_ERROR_AGAIN, "cannot start a streaming thread: %s", e.what());
    return nullptr;
  }
}

void PoolJoin(GstTaskPool*, gpointer id) {
  auto* thread = static_cast<std::thread*>(id);
  if (!thread) return;
  if (thread->joinable()) thread->join();
  delete thread;
}

void qv_task_pool_class_init(QvTaskPoolClass* klass) {
  GstTaskPoolClass* pool = GST_TASK_POOL_CLASS(klass);
  pool->prepare = PoolPrepare;
  pool->cleanup = PoolCleanup;
  pool->push = PoolPush;
  pool->join = PoolJoin;
}

void qv_task_pool_init(QvTaskPool*) {}

// GStreamer is set up once for the process, on the first start.
bool GstReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = gst_init_check(nullptr, nullptr, nullptr); });
  return ready;
}

constexpr GstClockTime kStartPatience = 3 * GST_SECOND;

}  // namespace

struct CameraPipeline::Impl {
  EventLoop& loop;
  FrameHandler onFrame;

  GstElement* pipeline = nullptr;
  GstTaskPool* pool = nullptr;
  int wakeFd = -1;
  EventLoop::WatchId watch = 0;
  int32_t width = 0, height = 0;

  // The mailbox between the sink's thread and the loop's thread.
  std::mutex mutex;
  std::vector<Colour> waiting;  // the newest picture's pixels, top row first
  std::vector<uint8_t> waitingFile;  // and its BMP file
  std::vector<uint8_t> spareFile;    // storage the loop's handler gave back
  bool frameWaiting = false;
  // The sink's thread's own: the pixels and the file of the next picture,
  // written outside the lock (the storage of a picture the loop did not
  // take, or that the loop gave back, used again).
  std::vector<Colour> next;
  std::vector<uint8_t> nextFile;
  bool failed = false;
  bool busy = false;

  Impl(EventLoop& l, FrameHandler f) : loop(l), onFrame(std::move(f)) {}

  void Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
  }

  // The sink's streaming thread: the newest picture into the pixels' order
  // (RGBx rows read as little-endian words are 0x..BBGGRR; the fourth byte
  // is dropped), over rows this thread has just written, and from those
  // pixels into its BMP file, then both into the mailbox; the loop is woken
  // once.
  static GstFlowReturn NewSample(GstAppSink* sink, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      const size_t width = static_cast<size_t>(impl->width);
      const size_t rows = static_cast<size_t>(impl->height);
      const size_t stride = rows > 0 ? map.size / rows : 0;
      if (rows > 0 && stride >= width * 4) {
        std::vector<Colour>& out = impl->next;
        out.resize(width * rows);
        for (size_t y = 0; y < rows; ++y) TakeRow(out.data() + y * width, map.data + y * stride, width);
        EncodeBmp24Into(impl->nextFile, impl->width, impl->height, out);
        std::lock_guard lock(impl->mutex);
        impl->waiting.swap(out);
        impl->waitingFile.swap(impl->nextFile);
        // A file the loop took leaves no storage behind: the storage it gave
        // back takes its place.
        if (impl->nextFile.capacity() == 0) impl->nextFile.swap(impl->spareFile);
        if (!impl->frameWaiting) {
          impl->frameWaiting = true;
          impl->Wake();
        }
      }
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  }

  static void TakeRow(Colour* out, const uint8_t* in, size_t width) {
    for (size_t x = 0; x < width; ++x) {
      uint32_t word;
      std::memcpy(&word, in + 4 * x, 4);
      out[x] = le32toh(word) & 0xFFFFFFu;
    }
  }

  // Any thread that posts on the pipeline's bus: streaming tasks get our
  // pool; an error marks the capture failed and wakes the loop. Every
  // message is dropped here, none queued on the bus.
  static GstBusSyncReply BusMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_STREAM_STATUS: {
        GstStreamStatusType type;
        GstElement* owner = nullptr;
        gst_message_parse_stream_status(message, &type, &owner);
        const GValue* value = gst_message_get_stream_status_object(message);
        if (type == GST_STREAM_STATUS_TYPE_CREATE && value && G_VALUE_HOLDS_OBJECT(value)) {
          if (GstTask* task = GST_TASK(g_value_get_object(value))) gst_task_set_pool(task, impl->pool);
        }
        break;
      }
      case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        std::lock_guard lock(impl->mutex);
        if (error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY) impl->busy = true;
        impl->failed = true;
        if (error) g_error_free(error);
        if (impl->wakeFd >= 0) impl->Wake();
        break;
      }
      default:
        break;
    }
    gst_message_unref(message);  // a dropped message is the handler's to free
    return GST_BUS_DROP;
  }

  // The loop's thread: the waiting picture to its consumer, or the end of a
  // capture whose source failed.
  void OnWake() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
    std::vector<Colour> pixels;
    std::vector<uint8_t> file;
    bool stop = false;
    {
      std::lock_guard lock(mutex);
      if (frameWaiting) {
        pixels.swap(waiting);
        file.swap(waitingFile);
        frameWaiting = false;
      }
      stop = failed;
    }
    if (stop) {
      Close();
      return;
    }
    if (pixels.empty()) return;
    if (onFrame) onFrame(width, height, std::move(pixels), file);
    // What the handler left is the sink's to write a later file into.
    std::lock_guard lock(mutex);
    if (spareFile.capacity() < file.capacity()) spareFile.swap(file);
  }

  GstElement* Make(const char* factory) {
    GstElement* e = gst_element_factory_make(factory, nullptr);
    if (e) gst_bin_add(GST_BIN(pipeline), e);
    return e;
  }

  Result Open(Source source, const std::string& device, int32_t fps) {
    if (!GstReady()) return Result::NoDevice;
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) return Result::NoDevice;
    watch = loop.WatchFd(wakeFd, POLLIN, [this](short) { OnWake(); });
    pool = GST_TASK_POOL(g_object_new(qv_task_pool_get_type(), nullptr));
    pipeline = gst_pipeline_new("camera");
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, BusMessage, this, nullptr);
    gst_object_unref(bus);

    GstElement* src = Make(source == Source::Pattern ? "videotestsrc" : "v4l2src");
    GstElement* convert = Make("videoconvert");
    GstElement* scale = Make("videoscale");
    GstElement* rate = Make("videorate");
    GstElement* filter = Make("capsfilter");
    GstElement* sink = Make("appsink");
    if (!src || !convert || !scale || !rate || !filter || !sink) return Result::NoDevice;
    if (source == Source::Pattern)
      g_object_set(src, "is-live", TRUE, "horizontal-speed", 4, nullptr);
    else if (source == Source::Device)
      g_object_set(src, "device", device.c_str(), nullptr);
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBx", "width", G_TYPE_INT, width,
                                        "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, fps, 1,
                                        "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(sink, "max-buffers", 1, "drop", TRUE, "sync", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = NewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    if (!gst_element_link_many(src, convert, scale, rate, filter, sink, nullptr)) return Result::NoDevice;

    GstStateChangeReturn r = gst_element_set_state(pipeline, GST_STATE_PLAYING);
    if (r != GST_STATE_CHANGE_FAILURE) r = gst_element_get_state(pipeline, nullptr, nullptr, kStartPatience);
    std::lock_guard lock(mutex);
    if (busy) return Result::Busy;
    if (r != GST_STATE_CHANGE_SUCCESS || failed) return Result::NoDevice;
    return Result::Started;
  }

  // Stops and frees everything Open made, joining the streaming threads.
  void Close() {
    if (pipeline) {
      gst_element_set_state(pipeline, GST_STATE_NULL);
      gst_object_unref(pipeline);
      pipeline = nullptr;
    }
    if (pool) {
      gst_object_unref(pool);
      pool = nullptr;
    }
    if (watch) {
      loop.UnwatchFd(watch);
      watch = 0;
    }
    if (wakeFd >= 0) {
      ::close(wakeFd);
      wakeFd = -1;
    }
    std::lock_guard lock(mutex);
    waiting.clear();
    next.clear();
    waitingFile.clear();
    nextFile.clear();
    spareFile.clear();
    frameWaiting = failed = busy = false;
  }
};

CameraPipeline::CameraPipeline(EventLoop& loop, FrameHandler onFrame)
    : impl_(std::make_unique<Impl>(loop, std::move(onFrame))) {}

CameraPipeline::~CameraPipeline() { Stop(); }

CameraPipeline::Result CameraPipeline::Start(Source source, const std::string& device, int32_t width, int32_t height,
                                             int32_t fps) {
  if (Running()) return Result::Started;
  impl_->width = width;
  impl_->height = height;
  Result r = impl_->Open(source, device, fps);
  if (r != Result::Started) impl_->Close();
  return r;
}

void CameraPipeline::Stop() { impl_->Close(); }

bool CameraPipeline::Running() const { return impl_->pipeline != nullptr; }

}  // namespace qv
