'use strict';
// The face detector's forward pass as @vladmandic/face-api 1.7.15 runs it (SsdMobilenetv1.forwardInput
// and the layers it calls), in less memory: each convolution runs with its bias and clipping fused into
// one operation (the depthwise ones with their batch normalisation folded into the filter once), and
// each layer's output is let go once the layers after it have it. The library makes three tensors of
// a layer's size where one does and keeps every layer's output until the whole pass ends; the model's
// working memory, which it keeps once grown, is then larger in every helper. The boxes and scores
// differ from the library's only in the last bits of their rounding.

const EPSILON = 0.0010000000474974513;

// Each depthwise layer's batch normalisation folded into its filter and a bias, made once when the pass
// is put in place.
const folded = new WeakMap();

function foldDepthwise(tf, params) {
  folded.set(params, tf.tidy(() => {
    const factor = tf.mul(tf.rsqrt(tf.add(params.batch_norm_variance, EPSILON)), params.batch_norm_scale);
    return {
      filter: tf.mul(params.filters, tf.reshape(factor, [1, 1, -1, 1])),
      bias: tf.sub(params.batch_norm_offset, tf.mul(params.batch_norm_mean, factor)),
    };
  }));
}

function layers(tf) {
  const pointwise = (x, params, strides) =>
    tf.fused.conv2d({ x, filter: params.filters, strides, pad: 'same', bias: params.batch_norm_offset, activation: 'relu6' });
  const depthwise = (x, params, strides) => {
    const { filter, bias } = folded.get(params);
    return tf.fused.depthwiseConv2d({ x, filter, strides, pad: 'same', bias, activation: 'relu6' });
  };
  const conv = (x, params) => tf.fused.conv2d({ x, filter: params.filters, strides: [1, 1], pad: 'same', bias: params.bias });
  const boxPrediction = (x, params) =>
    tf.tidy(() => {
      const batch = x.shape[0];
      return {
        box: tf.reshape(conv(x, params.box_encoding_predictor), [batch, -1, 1, 4]),
        score: tf.reshape(conv(x, params.class_predictor), [batch, -1, 3]),
      };
    });
  return { pointwise, depthwise, boxPrediction };
}

// MobileNet v1: its last output and that of layer 11, which the predictions read too.
function backbone(tf, x, params) {
  const { pointwise, depthwise } = layers(tf);
  let out = pointwise(x, params.conv_0, [2, 2]);
  let conv11 = null;
  const pairs = [
    params.conv_1, params.conv_2, params.conv_3, params.conv_4, params.conv_5, params.conv_6, params.conv_7,
    params.conv_8, params.conv_9, params.conv_10, params.conv_11, params.conv_12, params.conv_13,
  ];
  pairs.forEach((pair, i) => {
    const index = i + 1;
    const strides = [2, 4, 6, 12].includes(index) ? [2, 2] : [1, 1];
    const depth = depthwise(out, pair.depthwise_conv, strides);
    if (out !== conv11) out.dispose();
    out = pointwise(depth, pair.pointwise_conv, [1, 1]);
    depth.dispose();
    if (index === 11) conv11 = out;
  });
  return { out, conv11 };
}

// The box predictors over layer 11, the backbone's output and four more layers, each run as soon as
// its input is there.
function predictions(tf, x, conv11, params) {
  const { pointwise, boxPrediction } = layers(tf);
  const parts = [boxPrediction(conv11, params.box_predictor_0), boxPrediction(x, params.box_predictor_1)];
  const chain = [
    [params.conv_0, [1, 1]], [params.conv_1, [2, 2], params.box_predictor_2],
    [params.conv_2, [1, 1]], [params.conv_3, [2, 2], params.box_predictor_3],
    [params.conv_4, [1, 1]], [params.conv_5, [2, 2], params.box_predictor_4],
    [params.conv_6, [1, 1]], [params.conv_7, [2, 2], params.box_predictor_5],
  ];
  let previous = x;
  for (const [layer, strides, predictor] of chain) {
    const next = pointwise(previous, layer, strides);
    if (previous !== x) previous.dispose();
    if (predictor) parts.push(boxPrediction(next, predictor));
    previous = next;
  }
  previous.dispose();
  const boxes = tf.concat(parts.map((part) => part.box), 1);
  const scores = tf.concat(parts.map((part) => part.score), 1);
  parts.forEach((part) => tf.dispose([part.box, part.score]));
  return { boxes, scores };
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

function output(tf, boxPredictions, classPredictions, params) {
  return tf.tidy(() => {
    const batch = boxPredictions.shape[0];
    let boxes = decodedBoxes(
      tf,
      tf.reshape(tf.tile(params.extra_dim, [batch, 1, 1]), [-1, 4]),
      tf.reshape(boxPredictions, [-1, 4]),
    );
    boxes = tf.reshape(boxes, [batch, boxes.shape[0] / batch, 4]);
    const scoresAndClasses = tf.sigmoid(tf.slice(classPredictions, [0, 0, 1], [-1, -1, -1]));
    let scores = tf.slice(scoresAndClasses, [0, 0, 0], [-1, -1, 1]);
    scores = tf.reshape(scores, [batch, scores.shape[1]]);
    return { boxes: tf.unstack(boxes), scores: tf.unstack(scores) };
  });
}

// Puts the pass in place of the library's on its loaded detector.
function install(faceapi) {
  const { tf } = faceapi;
  Object.values(faceapi.nets.ssdMobilenetv1.params.mobilenetv1)
    .filter((layer) => layer.depthwise_conv)
    .forEach((layer) => foldDepthwise(tf, layer.depthwise_conv));
  faceapi.nets.ssdMobilenetv1.forwardInput = function forwardInput(input) {
    const { params } = this;
    if (!params) throw new Error('SsdMobilenetv1 - load model before inference');
    const x = tf.tidy(() => tf.sub(tf.div(tf.cast(input.toBatchTensor(512, false), 'float32'), 127.5), 1));
    const features = backbone(tf, x, params.mobilenetv1);
    x.dispose();
    const found = predictions(tf, features.out, features.conv11, params.prediction_layer);
    tf.dispose([features.out, features.conv11]);
    const result = output(tf, found.boxes, found.scores, params.output_layer);
    tf.dispose([found.boxes, found.scores]);
    return result;
  };
}

module.exports = { install };
