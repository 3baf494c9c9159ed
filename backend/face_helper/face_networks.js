'use strict';
// The face library's three networks (detector, landmarks, descriptors) run by ONNX Runtime over the
// library's own weights. The library keeps everything around them: preparing each network's input,
// the boxes' suppression, the landmarks' alignment and the face crops. Its own WebAssembly runtime ran
// the networks five to eight times slower on one core, and kept some 160 MiB more of working memory in
// every helper. Each network is written as an ONNX graph in memory when the helper starts, from the
// weights the library loaded, which are then let go (all but the detector's anchors).

const path = require('path');
const { OnnxGraph } = require('./onnx_model.js');
const { quietly } = require('./quiet.js');
const { InferenceSession, Tensor } = require('onnxruntime-node');

const EPSILON = 0.0010000000474974513;
const DETECTOR_SIZE = 512;
const LANDMARKS_SIZE = 112;
const DESCRIPTOR_SIZE = 150;
const MEAN_RGB = [122.782, 117.001, 104.298];
// One thread a session: the backend runs one helper for each core it gives the pass.
const SESSION_OPTIONS = {
  executionProviders: [{ name: 'cpu' }],
  intraOpNumThreads: 1,
  interOpNumThreads: 1,
  executionMode: 'sequential',
  graphOptimizationLevel: 'all',
};

const floats = (tensor) => Float32Array.from(tensor.dataSync());

// [height, width, in, out] filters of the library, as [out, in, height, width].
function convolutionFilter(tensor) {
  const [height, width, inputs, outputs] = tensor.shape;
  const source = tensor.dataSync();
  const filter = new Float32Array(source.length);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      for (let i = 0; i < inputs; i++) {
        for (let o = 0; o < outputs; o++) {
          filter[((o * inputs + i) * height + y) * width + x] = source[((y * width + x) * inputs + i) * outputs + o];
        }
      }
    }
  }
  return { filter, dims: [outputs, inputs, height, width] };
}

// [height, width, channels, 1] depthwise filters, as [channels, 1, height, width], each channel's taps
// times factor[channel] when given.
function depthwiseFilter(tensor, factor) {
  const [height, width, channels] = tensor.shape;
  const source = tensor.dataSync();
  const filter = new Float32Array(source.length);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      for (let c = 0; c < channels; c++) {
        const value = source[(y * width + x) * channels + c];
        filter[(c * height + y) * width + x] = factor ? Math.fround(value * factor[c]) : value;
      }
    }
  }
  return { filter, dims: [channels, 1, height, width] };
}

class NetworkGraph extends OnnxGraph {
  // NHWC input of the library's layout, as the runtime's NCHW.
  constructor(size) {
    super('input', [1, size, size, 3]);
    this.start = this.node('Transpose', ['input'], { perm: [0, 3, 1, 2] });
  }

  // padding: 'same' as the library has it (more at the bottom and right), or 'valid'; bias a weight
  // of the library's, values of our own or none.
  conv(x, { filter, dims }, bias, strides, padding, group = 1) {
    const attributes = { strides, group };
    if (padding === 'same') attributes.auto_pad = 'SAME_UPPER';
    const inputs = [x, this.constant(filter, dims)];
    if (bias) {
      const values = bias instanceof Float32Array ? bias : floats(bias);
      inputs.push(this.constant(values, [values.length]));
    }
    return this.node('Conv', inputs, attributes);
  }

  clip(x, low, high) {
    return this.node('Clip', [x, this.constant(Float32Array.of(low), []), this.constant(Float32Array.of(high), [])]);
  }

  channels(values) {
    return this.constant(Float32Array.from(values), [1, values.length, 1, 1]);
  }

  // The input less each channel's mean colour, over 255.
  normalised(x) {
    return this.node('Div', [this.node('Sub', [x, this.channels(MEAN_RGB)]), this.constant(Float32Array.of(255), [])]);
  }

  // An NCHW output as the library's NHWC rows of width values.
  rows(x, width) {
    const nhwc = this.node('Transpose', [x], { perm: [0, 2, 3, 1] });
    return this.node('Reshape', [nhwc, this.constant(BigInt64Array.of(1n, -1n, BigInt(width)), [3])]);
  }
}

// SSD MobileNet v1 as the library runs it, to its raw box encodings and class scores; its input is
// already scaled to [-1, 1].
function detectorGraph(params) {
  const graph = new NetworkGraph(DETECTOR_SIZE);
  const pointwise = (x, layer, strides) =>
    graph.clip(graph.conv(x, convolutionFilter(layer.filters), layer.batch_norm_offset, strides, 'same'), 0, 6);
  const depthwise = (x, layer, strides) => {
    // The batch normalisation folded into the filter and a bias, in the library's float arithmetic.
    const variance = layer.batch_norm_variance.dataSync();
    const scale = layer.batch_norm_scale.dataSync();
    const mean = layer.batch_norm_mean.dataSync();
    const offset = layer.batch_norm_offset.dataSync();
    const factor = Float32Array.from(variance, (v, c) => Math.fround(Math.fround(1 / Math.sqrt(Math.fround(v + EPSILON))) * scale[c]));
    const bias = Float32Array.from(offset, (o, c) => Math.fround(o - Math.fround(mean[c] * factor[c])));
    return graph.clip(graph.conv(x, depthwiseFilter(layer.filters, factor), bias, strides, 'same', factor.length), 0, 6);
  };
  const net = params.mobilenetv1;
  let out = pointwise(graph.start, net.conv_0, [2, 2]);
  let conv11 = null;
  for (let index = 1; index <= 13; index++) {
    const strides = [2, 4, 6, 12].includes(index) ? [2, 2] : [1, 1];
    const pair = net[`conv_${index}`];
    out = pointwise(depthwise(out, pair.depthwise_conv, strides), pair.pointwise_conv, [1, 1]);
    if (index === 11) conv11 = out;
  }
  const layers = params.prediction_layer;
  const boxes = [];
  const scores = [];
  const predict = (x, predictor) => {
    const box = predictor.box_encoding_predictor;
    const score = predictor.class_predictor;
    boxes.push(graph.rows(graph.conv(x, convolutionFilter(box.filters), box.bias, [1, 1], 'same'), 4));
    scores.push(graph.rows(graph.conv(x, convolutionFilter(score.filters), score.bias, [1, 1], 'same'), 3));
  };
  predict(conv11, layers.box_predictor_0);
  predict(out, layers.box_predictor_1);
  for (let index = 0; index < 8; index++) {
    out = pointwise(out, layers[`conv_${index}`], index % 2 ? [2, 2] : [1, 1]);
    if (index % 2) predict(out, layers[`box_predictor_${(index + 3) / 2}`]);
  }
  const anchors = params.output_layer.extra_dim.shape[1];
  graph.output(graph.node('Concat', boxes, { axis: 1 }), 'boxes', [1, anchors, 4]);
  graph.output(graph.node('Concat', scores, { axis: 1 }), 'scores', [1, anchors, 3]);
  return graph.model();
}

// The landmark network's feature extractor (four dense blocks of separable convolutions) and its
// fully connected layer, on the input as the library prepares it.
function landmarksGraph(extractor, fc) {
  const graph = new NetworkGraph(LANDMARKS_SIZE);
  const separable = (x, layer, strides) => {
    const depth = graph.conv(x, depthwiseFilter(layer.depthwise_filter), null, strides, 'same', layer.depthwise_filter.shape[2]);
    return graph.conv(depth, convolutionFilter(layer.pointwise_filter), layer.bias, [1, 1], 'same');
  };
  const add = (...values) => values.reduceRight((sum, value) => graph.node('Add', [value, sum]));
  const relu = (x) => graph.node('Relu', [x]);
  const denseBlock = (x, block, first) => {
    const out1 = relu(first
      ? graph.conv(x, convolutionFilter(block.conv0.filters), block.conv0.bias, [2, 2], 'same')
      : separable(x, block.conv0, [2, 2]));
    const out2 = separable(out1, block.conv1, [1, 1]);
    const out3 = separable(relu(add(out1, out2)), block.conv2, [1, 1]);
    const out4 = separable(relu(add(out1, out2, out3)), block.conv3, [1, 1]);
    return relu(add(out1, out2, out3, out4));
  };
  let out = graph.normalised(graph.start);
  ['dense0', 'dense1', 'dense2', 'dense3'].forEach((name, index) => {
    out = denseBlock(out, extractor[name], index === 0);
  });
  out = graph.node('AveragePool', [out], { kernel_shape: [7, 7], strides: [2, 2] });
  out = graph.node('Flatten', [out]);
  const weights = graph.constant(floats(fc.weights), fc.weights.shape);
  out = graph.node('Add', [graph.node('MatMul', [out, weights]), graph.constant(floats(fc.bias), fc.bias.shape)]);
  graph.output(out, 'landmarks', [1, fc.bias.shape[0]]);
  return graph.model();
}

// The descriptor network (a residual network of 29 convolutions), on the input as the library
// prepares it.
function descriptorGraph(params) {
  const graph = new NetworkGraph(DESCRIPTOR_SIZE);
  const convLayer = (x, layer, strides, relu, padding) => {
    let out = graph.conv(x, convolutionFilter(layer.conv.filters), layer.conv.bias, strides, padding);
    out = graph.node('Mul', [out, graph.channels(layer.scale.weights.dataSync())]);
    out = graph.node('Add', [out, graph.channels(layer.scale.biases.dataSync())]);
    return relu ? graph.node('Relu', [out]) : out;
  };
  const residual = (x, layer) => {
    const out = convLayer(convLayer(x, layer.conv1, [1, 1], true, 'same'), layer.conv2, [1, 1], false, 'same');
    return graph.node('Relu', [graph.node('Add', [out, x])]);
  };
  // The library's down step: its convolution one short of the pooled size is padded with zeros at the
  // bottom and right, and the pooled input with zero channels.
  const residualDown = (x, layer, size, inputs, outputs) => {
    let out = convLayer(convLayer(x, layer.conv1, [2, 2], true, 'valid'), layer.conv2, [1, 1], false, 'same');
    let pooled = graph.node('AveragePool', [x], { kernel_shape: [2, 2], strides: [2, 2] });
    const convolved = Math.floor((size - 3) / 2) + 1;
    const pooledSize = Math.floor(size / 2);
    const pad = (value, pads) => graph.node('Pad', [value, graph.constant(BigInt64Array.from(pads, BigInt), [8])]);
    if (convolved !== pooledSize) out = pad(out, [0, 0, 0, 0, 0, 0, pooledSize - convolved, pooledSize - convolved]);
    if (inputs !== outputs) pooled = pad(pooled, [0, 0, 0, 0, 0, outputs - inputs, 0, 0]);
    return { out: graph.node('Relu', [graph.node('Add', [pooled, out])]), size: pooledSize };
  };
  let out = convLayer(graph.normalised(graph.start), params.conv32_down, [2, 2], true, 'valid');
  out = graph.node('MaxPool', [out], { kernel_shape: [3, 3], strides: [2, 2] });
  let size = Math.floor((Math.floor((DESCRIPTOR_SIZE - 7) / 2) + 1 - 3) / 2) + 1;
  const stage = (down, rest, inputs, outputs) => {
    ({ out, size } = residualDown(out, params[down], size, inputs, outputs));
    rest.forEach((name) => {
      out = residual(out, params[name]);
    });
  };
  ['conv32_1', 'conv32_2', 'conv32_3'].forEach((name) => {
    out = residual(out, params[name]);
  });
  stage('conv64_down', ['conv64_1', 'conv64_2', 'conv64_3'], 32, 64);
  stage('conv128_down', ['conv128_1', 'conv128_2'], 64, 128);
  stage('conv256_down', ['conv256_1', 'conv256_2'], 128, 256);
  stage('conv256_down_out', [], 256, 256);
  out = graph.node('ReduceMean', [out], { axes: [2, 3], keepdims: 0 });
  out = graph.node('MatMul', [out, graph.constant(floats(params.fc), params.fc.shape)]);
  graph.output(out, 'descriptor', [1, params.fc.shape[1]]);
  return graph.model();
}

// Runs a graph over each picture of a [batch, size, size, 3] float batch ({data, shape}): each named
// output as {values, dims} of [batch, ...output].
async function runEach(session, batch, names) {
  const [count, ...picture] = batch.shape;
  const length = batch.data.length / count;
  const outputs = names.map(() => []);
  for (let index = 0; index < count; index++) {
    const input = new Tensor('float32', batch.data.subarray(index * length, (index + 1) * length), [1, ...picture]);
    const answer = await session.run({ input }, names);
    names.forEach((name, n) => outputs[n].push(answer[name]));
  }
  return names.map((_name, n) => {
    const values = new Float32Array(outputs[n].reduce((sum, output) => sum + output.data.length, 0));
    outputs[n].reduce((offset, output) => {
      values.set(output.data, offset);
      return offset + output.data.length;
    }, 0);
    return { values, dims: [count, ...outputs[n][0].dims.slice(1)] };
  });
}

// The library calls each network synchronously, from within its own steps, where the runtime answers
// only through a promise. So each network is run on its input before the library's step that needs
// it (`Networks`), and the library's call takes what was worked out for that very input.
class Prepared {
  constructor() {
    this.outputs = new WeakMap();
  }

  // Runs session over the library's input (a NetInput) at size, as the library would have it, and
  // keeps the outputs for the library's call on that input.
  async run(tf, session, input, size, centred, transform, names) {
    const batch = tf.tidy(() => transform(tf.cast(input.toBatchTensor(size, centred), 'float32')));
    let data;
    try {
      data = { data: batch.dataSync(), shape: batch.shape };
    } finally {
      batch.dispose();
    }
    this.outputs.set(input, await runEach(session, data, names));
  }

  // The outputs worked out for input, as tensors (within the library's tidy where it calls).
  take(tf, input) {
    const outputs = this.outputs.get(input);
    if (!outputs) throw new Error('a network was asked for an input it was not run on');
    this.outputs.delete(input);
    return outputs.map(({ values, dims }) => tf.tensor(values, dims));
  }
}

function decodedBoxes(tf, anchors, encodings) {
  const anchor = tf.unstack(tf.transpose(anchors, [1, 0]));
  const sizes = [tf.sub(anchor[2], anchor[0]), tf.sub(anchor[3], anchor[1])];
  const centres = [tf.add(anchor[0], tf.div(sizes[0], 2)), tf.add(anchor[1], tf.div(sizes[1], 2))];
  const encoded = tf.unstack(tf.transpose(encodings, [1, 0]));
  const halfHeight = tf.div(tf.mul(tf.exp(tf.div(encoded[2], 5)), sizes[0]), 2);
  const centreY = tf.add(tf.mul(tf.div(encoded[0], 10), sizes[0]), centres[0]);
  const halfWidth = tf.div(tf.mul(tf.exp(tf.div(encoded[3], 5)), sizes[1]), 2);
  const centreX = tf.add(tf.mul(tf.div(encoded[1], 10), sizes[1]), centres[1]);
  return tf.transpose(
    tf.stack([tf.sub(centreY, halfHeight), tf.sub(centreX, halfWidth), tf.add(centreY, halfHeight), tf.add(centreX, halfWidth)]),
    [1, 0],
  );
}

// The library's output layer: the boxes decoded against the anchors and the scores of the face class.
function detectorOutput(tf, boxPredictions, classPredictions, anchors) {
  return tf.tidy(() => {
    const batch = boxPredictions.shape[0];
    let boxes = decodedBoxes(tf, tf.reshape(tf.tile(anchors, [batch, 1, 1]), [-1, 4]), tf.reshape(boxPredictions, [-1, 4]));
    boxes = tf.reshape(boxes, [batch, boxes.shape[0] / batch, 4]);
    const scoresAndClasses = tf.sigmoid(tf.slice(classPredictions, [0, 0, 1], [-1, -1, -1]));
    let scores = tf.slice(scoresAndClasses, [0, 0, 0], [-1, -1, 1]);
    scores = tf.reshape(scores, [batch, scores.shape[1]]);
    return { boxes: tf.unstack(boxes), scores: tf.unstack(scores) };
  });
}

function releaseWeights(tf, params, keep) {
  const walk = (value) => {
    if (value instanceof tf.Tensor) {
      if (value !== keep) value.dispose();
    } else if (value && typeof value === 'object') {
      Object.values(value).forEach(walk);
    }
  };
  walk(params);
}

// Puts the runtime's networks in place of the library's on its loaded nets, and lets the library's
// weights go. Answers the `Networks` to run on each input before the library's step that takes it.
async function install(faceapi) {
  const { tf, nets } = faceapi;
  const detector = nets.ssdMobilenetv1;
  const landmarks = nets.faceLandmark68Net;
  const descriptors = nets.faceRecognitionNet;
  const extractor = landmarks.faceFeatureExtractor;
  const session = (model) => InferenceSession.create(model, SESSION_OPTIONS);
  const sessions = {
    detector: await session(detectorGraph(detector.params)),
    landmarks: await session(landmarksGraph(extractor.params, landmarks.params.fc)),
    descriptors: await session(descriptorGraph(descriptors.params)),
  };
  const anchors = detector.params.output_layer.extra_dim;
  const prepared = new Prepared();

  detector.forwardInput = function forwardInput(input) {
    const [boxes, scores] = prepared.take(tf, input);
    try {
      return detectorOutput(tf, boxes, scores, anchors);
    } finally {
      tf.dispose([boxes, scores]);
    }
  };
  landmarks.runNet = function runNet(input) {
    return tf.tidy(() => prepared.take(tf, input)[0]);
  };
  descriptors.forwardInput = function forwardInput(input) {
    return tf.tidy(() => prepared.take(tf, input)[0]);
  };

  releaseWeights(tf, detector.params, anchors);
  releaseWeights(tf, extractor.params);
  releaseWeights(tf, landmarks.params);
  releaseWeights(tf, descriptors.params);

  // Each a NetInput's network, run before the library's step on it.
  return {
    detector: (input) => prepared.run(tf, sessions.detector, input, DETECTOR_SIZE, false,
      (batch) => tf.sub(tf.div(batch, 127.5), 1), ['boxes', 'scores']),
    landmarks: (input) => prepared.run(tf, sessions.landmarks, input, LANDMARKS_SIZE, true, (batch) => batch, ['landmarks']),
    descriptors: (input) => prepared.run(tf, sessions.descriptors, input, DESCRIPTOR_SIZE, true, (batch) => batch, ['descriptor']),
  };
}

function packageFolder(name) {
  return path.dirname(require.resolve(`${name}/package.json`));
}

// Loads the library's models and puts the runtime's networks in place; answers install's `Networks`.
// The weights are read on the library's plain JavaScript backend, so that they never enter the
// WebAssembly memory of the backend that then does the rest, which would keep their room for good.
function load(faceapi) {
  return quietly(() => loadModels(faceapi));
}

async function loadModels(faceapi) {
  const { tf, nets } = faceapi;
  await tf.setBackend('cpu');
  const modelFolder = path.join(packageFolder('@vladmandic/face-api'), 'model');
  await nets.ssdMobilenetv1.loadFromDisk(modelFolder);
  await nets.faceLandmark68Net.loadFromDisk(modelFolder);
  await nets.faceRecognitionNet.loadFromDisk(modelFolder);
  const networks = await install(faceapi);
  tf.setWasmPaths(path.join(packageFolder('@tensorflow/tfjs-backend-wasm'), 'dist') + path.sep);
  // One thread: the backend runs one helper for each core it gives the pass.
  if (tf.wasm && tf.wasm.setThreadsCount) tf.wasm.setThreadsCount(1);
  await tf.setBackend('wasm');
  await tf.ready();
  tf.enableProdMode();
  return networks;
}

module.exports = { install, load };
