'use strict';
// The floor of the face pass: the face helper's models, loaded as the helper loads them and run as it
// runs them, over pictures already decoded, in one bare loop in one process. Each picture is a file of
// raw RGB bytes named "<index>-<width>x<height>.rgb" in FOLDER, beside the same picture in the
// detector's size, "<index>-detector-<width>x<height>.rgb". Prints the faces found.
//
//     node bench/face_floor.js HELPER_FOLDER FOLDER

const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const [helperFolder, pictureFolder] = process.argv.slice(2);
const helperRequire = createRequire(path.join(path.resolve(helperFolder), 'face_helper.js'));

const { quietly } = helperRequire('./quiet.js');

const faceapi = quietly(() => helperRequire('@vladmandic/face-api/dist/face-api.node-wasm.js'));
const faceNetworks = helperRequire('./face_networks.js');
const { findFaces } = helperRequire('./face_finder.js');

async function main() {
  const networks = await faceNetworks.load(faceapi);
  const picture = (name) => {
    const [width, height] = name.split('-').pop().split('.')[0].split('x').map(Number);
    return { width, height, pixels: new Uint8Array(fs.readFileSync(path.join(pictureFolder, name))) };
  };
  const names = fs.readdirSync(pictureFolder).sort();
  const pictures = names.filter((name) => !name.includes('-detector-'));
  let faces = 0;
  for (const name of pictures) {
    const index = name.split('-')[0];
    const detector = names.find((other) => other.startsWith(`${index}-detector-`));
    faces += (await findFaces(faceapi, networks, picture(name), picture(detector))).length;
  }
  process.stdout.write(`${JSON.stringify({ pictures: pictures.length, faces })}\n`);
}

main().catch((error) => {
  process.stderr.write(`${(error && error.stack) || error}\n`);
  process.exit(1);
});
