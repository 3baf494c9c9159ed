'use strict';
// Finds the faces of one picture with their descriptors, in as little of the models' working memory
// as it can: WebAssembly memory only grows, so each helper keeps the largest the pictures ever asked.
// The detector reads its picture at 512 pixels, so it is given one that small (the caller scales it
// down, with a better filter than the detector's own); the full picture enters the models only after
// the detector has let its layers go, and only when a face was found, for the crops its landmarks and
// descriptors are computed on.

const MIN_CONFIDENCE = 0.6;
// Every box the SSD detector has an anchor for: no limit of our own below what it can return.
const MAX_FACES = 5118;

// picture and detectorPicture: {width, height, pixels} with pixels RGB bytes, rows top to bottom;
// detectorPicture is the same picture at most 512 pixels on its long side. Each face's detection is in
// picture's pixels.
async function findFaces(faceapi, picture, detectorPicture) {
  const { tf } = faceapi;
  const tensorOf = ({ width, height, pixels }) => tf.tensor3d(pixels, [height, width, 3], 'int32');
  const options = new faceapi.SsdMobilenetv1Options({ minConfidence: MIN_CONFIDENCE, maxResults: MAX_FACES });
  const small = tensorOf(detectorPicture);
  let detections;
  try {
    detections = await faceapi.nets.ssdMobilenetv1.locateFaces(small, options);
  } finally {
    small.dispose();
  }
  if (!detections.length) return [];
  const image = tensorOf(picture);
  try {
    // A detection's box is kept as fractions of its picture: the same box on the full one.
    const found = detections.map((detection) => ({ detection: detection.forSize(picture.width, picture.height) }));
    return await new faceapi.DetectAllFaceLandmarksTask(Promise.resolve(found), image, false).withFaceDescriptors();
  } finally {
    image.dispose();
  }
}

module.exports = { findFaces };
