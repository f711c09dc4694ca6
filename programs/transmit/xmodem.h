// XMODEM sender, CRC variant, 1024-byte blocks where it can and 128-byte
// blocks after line errors and near the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int COM_CHUNK = 16384;          // bytes read from the file at once
constexpr int COM_CHUNK_BUFFER = 17408;

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
uint16_t com_crc16(const uint8_t* data, size_t length);

// Sends one file (a leading '*' opens it shared). Returns "" on success or
// a short error text.
const char* com_transmit_file(const char* name);
// Sends the file open in the sender's state; "" or the error text.
const char* com_xmodem_send();
// Bytes acknowledged (and errors) on the current status row.
void com_progress();
