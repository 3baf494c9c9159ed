'use strict';
// Finds faces and computes their descriptors for the backend, one image at a time.
//
// Request on standard input: one JSON line {"width", "height", "detector": [width, height]} followed
// by width * height * 3 bytes of RGB pixels, rows top to bottom, then the same picture at most 512
// pixels on its long side, the size the detector reads; every face is found.
// Answer on standard output: one JSON line {"faces": [{"box": [x, y, w, h], "score",
// "descriptor"}]} with the box in fractions of the image and the descriptor as base64 of
// 128 little-endian float32 values; or {"error": text} for a request it could not do.
// The first line it writes is {"ready": true}, once the models are loaded.

const { quietly } = require('./quiet.js');

const faceapi = quietly(() => require('@vladmandic/face-api/dist/face-api.node-wasm.js'));
const faceNetworks = require('./face_networks.js');
const { findFaces } = require('./face_finder.js');

function encodeDescriptor(values) {
  const floats = Float32Array.from(values);
  return Buffer.from(floats.buffer, floats.byteOffset, floats.byteLength).toString('base64');
}

function round(value) {
  return Math.round(value * 1e6) / 1e6;
}

function faceRecord(result, width, height) {
  const box = result.detection.box;
  const left = Math.max(0, box.x);
  const top = Math.max(0, box.y);
  const right = Math.min(width, box.x + box.width);
  const bottom = Math.min(height, box.y + box.height);
  return {
    box: [round(left / width), round(top / height), round((right - left) / width), round((bottom - top) / height)],
    score: round(result.detection.score),
    descriptor: encodeDescriptor(result.descriptor),
  };
}

async function answer(networks, picture, detectorPicture) {
  const results = await findFaces(faceapi, networks, picture, detectorPicture);
  return { faces: results.map((result) => faceRecord(result, picture.width, picture.height)) };
}

// The pictures a request's header announces, each {width, height, size in bytes}.
function announcedPictures(header) {
  const sized = (width, height) => ({ width, height, size: width * height * 3 });
  return [sized(header.width, header.height), sized(header.detector[0], header.detector[1])];
}

class RequestReader {
  // Splits standard input into header lines and the pixel blocks that follow them.
  constructor(onRequest) {
    this.onRequest = onRequest;
    this.chunks = [];
    this.length = 0;
    this.header = null;
  }

  push(chunk) {
    this.chunks.push(chunk);
    this.length += chunk.length;
    for (;;) {
      if (this.header === null) {
        const buffer = this.joined();
        const end = buffer.indexOf(10);
        if (end < 0) return;
        this.header = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        this.take(buffer, end + 1);
        continue;
      }
      const pictures = announcedPictures(this.header);
      const size = pictures.reduce((sum, picture) => sum + picture.size, 0);
      // The pixels come in pieces of the pipe's size: joined once they are all there.
      if (this.length < size) return;
      const buffer = this.joined();
      let offset = 0;
      const [picture, detectorPicture] = pictures.map(({ width, height, size: bytes }) => {
        // Views of the request's bytes: a copy would be one more picture's worth for the collector.
        const pixels = buffer.subarray(offset, offset + bytes);
        offset += bytes;
        return { width, height, pixels };
      });
      this.header = null;
      this.take(buffer, size);
      this.onRequest(picture, detectorPicture);
    }
  }

  joined() {
    if (this.chunks.length !== 1) this.chunks = [Buffer.concat(this.chunks, this.length)];
    return this.chunks[0];
  }

  take(buffer, count) {
    const rest = buffer.subarray(count);
    this.chunks = rest.length ? [rest] : [];
    this.length = rest.length;
  }
}

function write(message) {
  process.stdout.write(JSON.stringify(message) + '\n');
}

async function main() {
  const networks = await faceNetworks.load(faceapi);
  let queue = Promise.resolve();
  const reader = new RequestReader((picture, detectorPicture) => {
    queue = queue.then(async () => {
      try {
        write(await answer(networks, picture, detectorPicture));
      } catch (error) {
        write({ error: String((error && error.message) || error) });
      }
    });
  });
  process.stdin.on('data', (chunk) => {
    try {
      reader.push(chunk);
    } catch (error) {
      write({ error: `malformed request: ${error.message}` });
      process.exit(2);
    }
  });
  process.stdin.on('end', () => queue.then(() => process.exit(0)));
  write({ ready: true });
}

main().catch((error) => {
  write({ error: String((error && error.stack) || error) });
  process.exit(1);
});
