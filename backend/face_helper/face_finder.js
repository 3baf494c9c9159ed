'use strict';
// Finds the faces of one picture with their descriptors, in the steps the library takes (detection on
// the small picture, landmarks on each face's box, the descriptor on the box its landmarks align), with
// each face cut from the picture's own bytes: the library's cut reads the whole picture out of its
// WebAssembly memory again for every face, three copies of four bytes a value for one face.

const MIN_CONFIDENCE = 0.6;
// Every box the SSD detector has an anchor for: no limit of our own below what it can return.
const MAX_FACES = 5118;

// The part of picture under box (the library's Box, in picture's pixels) as the library cuts it: the
// box clipped to the picture and its corners rounded down. null when nothing of it is on the picture.
function cut(tf, picture, box) {
  const { x, y, width, height } = box.clipAtImageBorders(picture.width, picture.height);
  if (width <= 0 || height <= 0) return null;
  const pixels = new Uint8Array(width * height * 3);
  const row = width * 3;
  for (let line = 0; line < height; line++) {
    const start = ((y + line) * picture.width + x) * 3;
    pixels.set(picture.pixels.subarray(start, start + row), line * row);
  }
  return tf.tensor3d(pixels, [height, width, 3], 'int32');
}

// The library's step on a picture (a tensor), its network run on it first (networks: face_networks'
// install).
async function step(faceapi, picture, network, libraryStep) {
  const input = await faceapi.toNetInput(picture);
  await network(input);
  return libraryStep(input);
}

async function computedOn(faceapi, picture, box, network, libraryStep) {
  const face = cut(faceapi.tf, picture, box);
  if (!face) return null;
  try {
    return await step(faceapi, face, network, libraryStep);
  } finally {
    face.dispose();
  }
}

// picture and detectorPicture: {width, height, pixels} with pixels RGB bytes, rows top to bottom;
// detectorPicture is the same picture at most 512 pixels on its long side; networks: face_networks'.
// Each face's detection is in picture's pixels.
async function findFaces(faceapi, networks, picture, detectorPicture) {
  const { tf, nets } = faceapi;
  const options = new faceapi.SsdMobilenetv1Options({ minConfidence: MIN_CONFIDENCE, maxResults: MAX_FACES });
  const small = tf.tensor3d(detectorPicture.pixels, [detectorPicture.height, detectorPicture.width, 3], 'int32');
  let detections;
  try {
    detections = await step(faceapi, small, networks.detector, (input) => nets.ssdMobilenetv1.locateFaces(input, options));
  } finally {
    small.dispose();
  }
  const faces = [];
  for (const detection of detections) {
    // A detection's box is kept as fractions of its picture: the same box on the full one.
    const found = { detection: detection.forSize(picture.width, picture.height) };
    const landmarks = await computedOn(faceapi, picture, found.detection.box, networks.landmarks,
      (face) => nets.faceLandmark68Net.detectLandmarks(face));
    if (!landmarks) continue;
    const aligned = faceapi.extendWithFaceLandmarks(found, landmarks);
    const box = aligned.landmarks.align(null, { useDlibAlignment: true });
    const descriptor = await computedOn(faceapi, picture, box, networks.descriptors,
      (face) => nets.faceRecognitionNet.computeFaceDescriptor(face));
    if (descriptor) faces.push(faceapi.extendWithFaceDescriptor(aligned, descriptor));
  }
  return faces;
}

module.exports = { findFaces };
