/* The props plug-in's binary interface: plain C, nothing else crosses.
 *
 * A plug-in is a shared library (plugin/tools/PropDll.so under the working
 * folder) that exports one function, QV_PROP_ENTRY_NAME, returning a table:
 * its version, its size, create and destroy, and one function per member of
 * the plug-in object, with the member's arguments in order after the object.
 *
 * - Booleans (qv_bool) are 32-bit: zero is false, anything else true.
 * - Texts are UTF-8 with a length; no terminating NUL is needed.
 * - Pictures are a width, a height and width x height pixels 0x00BBGGRR,
 *   row by row from the top.
 * - Arguments passed by reference are buffers the client owns, each with its
 *   capacity. The client fills them before the call (their length says how
 *   much is there); the plug-in may write up to the capacity and report the
 *   new length. The client keeps the buffers between calls, so a value the
 *   plug-in leaves alone keeps what it held.
 * - No pointer handed to the plug-in outlives the call; the plug-in keeps
 *   none of them. No exception may leave a plug-in function.
 *
 * Everything runs on the client's one thread.
 */
#ifndef QV_PROP_PLUGIN_ABI_H
#define QV_PROP_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QV_PROP_ABI_VERSION 1u
#define QV_PROP_ENTRY_NAME "qv_prop_dll_table"

typedef int32_t qv_bool;

/* One plug-in object; what it holds is the plug-in's own. */
typedef struct QvPropObject QvPropObject;

/* A text by reference: UTF-8 bytes, `length` of them valid. */
typedef struct QvPropText {
  char* bytes;
  int32_t capacity;
  int32_t length;
} QvPropText;

/* Bytes by reference (a frame). */
typedef struct QvPropBytes {
  uint8_t* bytes;
  int32_t capacity;
  int32_t length;
} QvPropBytes;

/* 32-bit numbers by reference (a rectangle, a style). */
typedef struct QvPropInts {
  int32_t* values;
  int32_t capacity;
  int32_t length;
} QvPropInts;

/* A picture by reference: `capacity` pixels of room; width x height valid.
 * A width or height of 0 is no picture. */
typedef struct QvPropPicture {
  uint32_t* pixels;
  int32_t capacity;
  int32_t width;
  int32_t height;
} QvPropPicture;

typedef struct QvPropDllTable {
  uint32_t version; /* QV_PROP_ABI_VERSION */
  uint32_t size;    /* sizeof(QvPropDllTable) */

  QvPropObject* (*create)(void);
  void (*destroy)(QvPropObject* self);

  /* user name, credential, "DLL", table window handle, "davuvurazu", the
   * object's own handle, size mode (1 at full scale, else 2), plug-in
   * number, 1, 6. True: ready. */
  qv_bool (*Initdll)(QvPropObject* self, QvPropText* user, QvPropText* credential, const char* dll,
                     int32_t dllLength, int32_t tableWindow, const char* key, int32_t keyLength,
                     QvPropObject* handle, int16_t* sizeMode, int16_t* pluginArg, int16_t one, int16_t six);
  /* The chest layout: chest places (10 x Left, Top: 20 values), table centre
   * (2), seat targets (3 x Left, Top: 6), label anchor (2), animation
   * (interval ms, frames), chest picture, chest size (2), prize picture,
   * prize size (2). True: chest rounds are offered. */
  qv_bool (*GetBaoInfo)(QvPropObject* self, int32_t* chestPlaces, int32_t* centre, int32_t* seatTargets,
                        int32_t* labelAnchor, int16_t* animation, QvPropPicture* chestPicture,
                        int32_t* chestSize, QvPropPicture* prizePicture, int32_t* prizeSize);
  /* The number of queued outputs. */
  int16_t (*CheckSendBuff)(QvPropObject* self);
  /* The next output: picture, text, frame (272 bytes), kind, rectangle
   * (4 values: Width, Height, Left, Top), style (5 values: interval ms,
   * firings, font size, colour, alignment). */
  void (*GetSendBuff)(QvPropObject* self, QvPropPicture* picture, QvPropText* text, QvPropBytes* frame,
                      int16_t* kind, QvPropInts* rect, QvPropInts* style);
  /* Sheet lines (3 texts), gold (3 doubles), seat texts (2 x 3 texts: the
   * display names of seats 0..2, then their prize lines). 1: complete. */
  int16_t (*GetScoreInfo)(QvPropObject* self, QvPropText* sheetLines, double* gold, QvPropText* seatTexts);
  void (*InitShowEnd)(QvPropObject* self);
  void (*InitShowNext)(QvPropObject* self, qv_bool newHand);
  void (*ShowGif)(QvPropObject* self, int16_t which, qv_bool show);
  void (*InitExit)(QvPropObject* self, int16_t* code);
  /* A received frame, 272 bytes. */
  void (*Rec_MSG)(QvPropObject* self, uint8_t* frame);
  /* nickname, user name, seat flag, relative seat, credit non-zero, gender,
   * extra text, avatar ("m1".."m10", "w1".."w10"). False: the plug-in wants
   * to stop. */
  qv_bool (*SetUserinfo)(QvPropObject* self, QvPropText* nickname, QvPropText* user, uint8_t* seatFlag,
                         int16_t* seat, qv_bool credit, uint8_t* gender, QvPropText* extra, QvPropText* avatar);
  void (*ClearUser)(QvPropObject* self, int16_t seat);
  /* kind 1 the sound switch, 2 a video pane shown or closed (with its
   * seat), 3 the game link up or down. */
  void (*rec_state)(QvPropObject* self, int16_t kind, qv_bool state, int16_t seat);
  void (*setbankstate)(QvPropObject* self, int16_t state);
  void (*SetKeyDown)(QvPropObject* self, int16_t* keyCode);
  /* True: the overlay over that seat or pane opened. */
  qv_bool (*ShowDravikVideo)(QvPropObject* self, int16_t pane, qv_bool show, int16_t zero);
  void (*FixBuffPos)(QvPropObject* self);
  void (*UpdataMyProp)(QvPropObject* self, qv_bool flag);
} QvPropDllTable;

typedef const QvPropDllTable* (*QvPropEntry)(void);

#ifdef __cplusplus
}
#endif

#endif /* QV_PROP_PLUGIN_ABI_H */
